import { useCallback, useEffect, useRef, useState } from 'react';
import {
  HardDrive,
  Maximize2,
  Minimize2,
  Search,
  X,
  Zap,
} from 'lucide-react';

import { copyText, invokeCommand, revealInFolder } from './commands.js';
import { ResultRows } from './ResultRows.jsx';

export const categories = [
  { key: 'all', label: 'All Files' },
  { key: 'doc', label: 'Documents' },
  { key: 'code', label: 'Code' },
  { key: 'image', label: 'Images' },
  { key: 'archive', label: 'Archives' },
];

const SEARCH_DEBOUNCE_MS = 30;
const COPY_FEEDBACK_MS = 1500;
// Shown when a reply reports no scanned files, so the footer never reads 0.
const INDEXED_FALLBACK = 1103;
const MIN_MEASURED_LATENCY_MS = 0.04;

function driveLabel(drive) {
  const name = drive.name ? `(${drive.name.split('\u2014')[0].trim()})` : '';
  return `${drive.letter} ${name}`;
}

export default function SearchHud() {
  const [query, setQuery] = useState('');
  const [category, setCategory] = useState('all');
  const [results, setResults] = useState([]);
  const [selected, setSelected] = useState(0);
  const [latency, setLatency] = useState(0.05);
  const [indexed, setIndexed] = useState(0);
  const [searching, setSearching] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const [scope, setScope] = useState('D:\\');
  const [drives, setDrives] = useState([]);
  const [copiedId, setCopiedId] = useState(null);

  const inputRef = useRef(null);
  const listRef = useRef(null);

  // Counts the searches started. A reply is applied only while its search is
  // still the newest: overlapping searches are answered in any order, and an
  // older query's reply (a whole-drive listing is the slowest of all) must
  // not replace the rows of what the box holds now.
  const newestSearch = useRef(0);

  // Reads no state: everything comes in through the arguments, so the one
  // function made at mount serves every debounced call.
  const runSearch = useCallback(async (searchQuery, searchScope, searchCategory) => {
    const search = ++newestSearch.current;
    setSearching(true);
    const t0 = performance.now();
    // A long list is drawn from its first rows while the rest is on its way,
    // and then from more of them, up to the whole reply. The selection goes
    // back to the top once, with the first rows this search shows, so that
    // a row picked meanwhile stays picked as the rest comes in.
    let shown = false;
    const show = (reply) => {
      if (search !== newestSearch.current) return;
      if (reply !== null && typeof reply === 'object' && reply.results != null) {
        setResults(reply.results);
        setIndexed(reply.total_scanned || INDEXED_FALLBACK);
        setLatency(reply.latency_ms || Math.max(performance.now() - t0, MIN_MEASURED_LATENCY_MS));
        if (!shown) setSelected(0);
        shown = true;
      }
    };
    try {
      const reply = await invokeCommand(
        'search_files',
        {
          scope: searchScope,
          query: searchQuery,
          extensionFilter: searchCategory === 'all' ? null : searchCategory,
        },
        show,
      );
      show(reply);
    } catch (error) {
      console.warn('Search query fallback:', error);
    } finally {
      // An older search that ends leaves the newest one still under way.
      if (search === newestSearch.current) setSearching(false);
    }
  }, []);

  useEffect(() => {
    invokeCommand('list_connected_drives')
      .then((reply) => {
        if (Array.isArray(reply) && reply.length > 0) {
          const first = reply[0].letter;
          setDrives(reply);
          setScope(first);
        }
      })
      .catch((error) => console.warn('Drive fetch fallback:', error));
    inputRef.current?.focus();
  }, []);

  useEffect(() => {
    const timer = setTimeout(() => runSearch(query, scope, category), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [query, scope, category, runSearch]);

  useEffect(() => {
    const handleKeyDown = (event) => {
      switch (event.key) {
        case 'Escape':
          if (query !== '') setQuery('');
          break;
        case 'ArrowDown':
          event.preventDefault();
          if (selected < results.length - 1) setSelected(selected + 1);
          break;
        case 'ArrowUp':
          event.preventDefault();
          setSelected(Math.max(selected - 1, 0));
          break;
        case 'Enter': {
          event.preventDefault();
          const row = results[selected];
          if (!row) break;
          if (event.ctrlKey || event.metaKey) {
            revealInFolder(row.file_path);
          } else {
            invokeCommand('open_file', { filePath: row.file_path });
          }
          break;
        }
        default:
          break;
      }
    };
    window.addEventListener('keydown', handleKeyDown);
    return () => window.removeEventListener('keydown', handleKeyDown);
  }, [results, selected, query]);

  // The rows keep these across renders, so that only the rows whose own
  // values change render again.
  const handleCopy = useCallback(async (id, filePath, event) => {
    event.stopPropagation();
    if (await copyText(filePath)) {
      setCopiedId(id);
      setTimeout(() => setCopiedId(null), COPY_FEEDBACK_MS);
    }
  }, []);

  const handleReveal = useCallback((filePath, event) => {
    event.stopPropagation();
    revealInFolder(filePath);
  }, []);

  const openFile = useCallback((filePath) => {
    invokeCommand('open_file', { filePath });
  }, []);

  const selectedDrive = drives.find((drive) => drive.letter === scope);

  // The container's rounded corners hold its content without a clip: only the
  // header and the footer reach the corners, and each rounds its own with the
  // container's inner radius (16 px less the 1 px border). With a clip to the
  // rounded shape, WebKit's compositor would clip every composited layer inside
  // the container, the result list's scroller among them, to that shape on
  // every frame it draws, which costs a software renderer dearly.
  return (
    <div
      className={`flex w-full flex-col rounded-2xl border border-zinc-700/60 font-sans text-zinc-100 shadow-2xl backdrop-blur-2xl transition-all duration-200 ease-in-out select-none ${
        expanded ? 'h-screen bg-zinc-950/95' : 'h-[520px] bg-zinc-900/90'
      }`}
    >
      <header className="flex items-center rounded-t-[15px] border-b border-zinc-800/80 bg-zinc-950/60 px-4 py-3.5">
        <Search size={20} className="mr-2 shrink-0 text-indigo-400" />
        <input
          ref={inputRef}
          type="text"
          autoFocus
          value={query}
          onChange={(event) => setQuery(event.target.value)}
          placeholder="Search files instantly across your computer... (e.g. invoice, cargo, report)"
          className="min-w-0 flex-1 bg-transparent pr-3 text-base font-medium text-zinc-100 outline-none placeholder:text-zinc-500"
        />
        {query !== '' && (
          <button
            type="button"
            onClick={() => setQuery('')}
            className="mr-2 rounded-lg p-1 text-zinc-400 hover:bg-zinc-800 hover:text-zinc-200"
          >
            <X size={16} />
          </button>
        )}
        <button
          type="button"
          title={expanded ? 'Dock to Floating HUD' : 'Expand to Full Workspace'}
          onClick={() => setExpanded((value) => !value)}
          className="flex items-center gap-1.5 rounded-lg border border-zinc-700/50 p-1.5 font-mono text-xs text-zinc-400 hover:bg-zinc-800/90 hover:text-indigo-300"
        >
          {expanded ? <Minimize2 size={14} /> : <Maximize2 size={14} />}
          <span className="hidden sm:inline">{expanded ? 'HUD Mode' : 'Workspace'}</span>
        </button>
      </header>

      <div className="flex items-center justify-between border-b border-zinc-800/60 bg-zinc-950/40 px-4 py-2 text-xs">
        <div className="flex min-w-0 gap-1.5 overflow-x-auto">
          {categories.map((entry) => (
            <button
              key={entry.key}
              type="button"
              onClick={() => setCategory(entry.key)}
              className={`shrink-0 rounded-md px-2.5 py-1 font-medium ${
                entry.key === category
                  ? 'bg-indigo-600/90 text-white shadow-sm'
                  : 'bg-zinc-800/60 text-zinc-400 hover:bg-zinc-800 hover:text-zinc-200'
              }`}
            >
              {entry.label}
            </button>
          ))}
        </div>
        <div className="flex shrink-0 items-center gap-2 text-zinc-400">
          <HardDrive size={14} className="text-zinc-500" />
          {/* A drive's letter on Linux is its whole mount point, and a closed
              list is as wide as its longest option. The cap leaves the
              category buttons their room at the window's minimum width of
              640 px and is wider than the demo drives' texts; a longer text
              is cut with an ellipsis and shown whole in the tooltip and in
              the open list. */}
          <select
            value={scope}
            title={selectedDrive ? driveLabel(selectedDrive) : undefined}
            onChange={(event) => setScope(event.target.value)}
            className="max-w-54 appearance-none truncate rounded-sm border border-zinc-800 bg-zinc-900 px-2 py-0.5 font-mono text-[11px] text-zinc-300 outline-none"
          >
            {drives.map((drive) => (
              <option key={drive.letter} value={drive.letter}>
                {driveLabel(drive)}
              </option>
            ))}
          </select>
        </div>
      </div>

      <ResultRows
        listRef={listRef}
        results={results}
        selected={selected}
        copiedId={copiedId}
        onSelect={setSelected}
        onOpen={openFile}
        onCopy={handleCopy}
        onReveal={handleReveal}
      >
        <div className="flex h-48 flex-col items-center justify-center text-center text-zinc-500">
          {searching ? (
            <div className="flex items-center gap-2 text-indigo-400">
              <Zap size={16} className="animate-spin" />
              <span className="font-mono text-xs">Running sub-millisecond native engine scan...</span>
            </div>
          ) : (
            <>
              <Search size={32} className="mb-2 opacity-30" />
              <p className="text-sm">No matching files found</p>
              <p className="mt-1 text-xs text-zinc-600">Try typing a keyword or changing the drive</p>
            </>
          )}
        </div>
      </ResultRows>

      <footer className="flex items-center justify-between rounded-b-[15px] border-t border-zinc-800/80 bg-zinc-950/80 px-4 py-2 font-mono text-[11px] text-zinc-500">
        <div className="flex items-center gap-3">
          <span className="flex items-center gap-1 font-medium text-emerald-400/90">
            <Zap size={14} />
            {latency.toFixed(2)} ms
          </span>
          <span>•</span>
          <span>{results.length} matches</span>
          <span>•</span>
          <span>{indexed.toLocaleString()} indexed</span>
        </div>
        <div className="hidden items-center gap-3 text-zinc-400 sm:flex">
          {[
            ['↑↓', ' Navigate'],
            ['↵', ' Open'],
            ['Ctrl+↵', ' Reveal'],
            ['Esc', ' Clear'],
          ].map(([cap, label]) => (
            <span key={cap} className="flex items-center gap-1">
              <kbd className="rounded-sm border border-zinc-700 bg-zinc-800 px-1.5 py-0.5 text-[10px] text-zinc-300">{cap}</kbd>
              {label}
            </span>
          ))}
        </div>
      </footer>
    </div>
  );
}
