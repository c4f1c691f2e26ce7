import { memo, useCallback, useLayoutEffect, useRef, useState } from 'react';
import { Check, Copy, FolderOpen } from 'lucide-react';

import { iconForExtension } from './icons.js';

// Colour, border and shadow changes of rows and row buttons share one timing.
const ROW_TRANSITION = 'transition-[color,background-color,border-color,box-shadow] duration-150';

// The list's padding (p-2) and the gap between rows (space-y-1), in px.
const LIST_PADDING_PX = 8;
const ROW_GAP_PX = 4;
// A row's height before one has been measured: 16 px padding, 2 px border,
// the 20 px name line, 2 px between the lines and the 16.5 px path line.
const ESTIMATED_ROW_HEIGHT_PX = 56.5;
// Rows drawn beyond each edge of the visible part, so that a short scroll or
// an arrow key finds its row already there.
const OVERSCAN_ROWS = 8;

// A whole drive can answer with hundreds of thousands of results; the list
// draws only the rows in and near its visible part, inside a box as tall as
// every row together, so all of them stay reachable by scrolling and by keys.
function visibleRange(scrollTop, viewportHeight, pitch, count) {
  const first = Math.floor((scrollTop - LIST_PADDING_PX) / pitch);
  const last = Math.ceil((scrollTop + viewportHeight - LIST_PADDING_PX) / pitch);
  return {
    start: Math.max(0, Math.min(count, first - OVERSCAN_ROWS)),
    end: Math.max(0, Math.min(count, last + OVERSCAN_ROWS)),
  };
}

const ResultRow = memo(function ResultRow({ row, index, isSelected, isCopied, onSelect, onOpen, onCopy, onReveal }) {
  const { Icon, color } = iconForExtension(row.extension);
  return (
    <div
      onClick={() => onSelect(index)}
      onDoubleClick={() => onOpen(row.file_path)}
      className={`flex cursor-pointer items-center justify-between rounded-xl border px-3 py-2 ${ROW_TRANSITION} ${
        isSelected
          ? 'border-indigo-500/40 bg-indigo-600/25 text-zinc-100 shadow-md'
          : 'border-transparent text-zinc-300 hover:bg-zinc-800/50'
      }`}
    >
      <div className="flex min-w-0 items-center gap-3 pr-3">
        <div className="shrink-0 rounded-lg border border-zinc-700/60 bg-zinc-800/80 p-1.5">
          <Icon size={16} className={color} />
        </div>
        <div className="min-w-0">
          <div className="flex items-center gap-2">
            <span className="truncate font-mono text-sm font-medium text-zinc-100">{row.filename}</span>
            {typeof row.smart_alias === 'string' && row.smart_alias !== '' && (
              <span className="shrink-0 rounded-sm border border-indigo-500/30 bg-indigo-500/20 px-1.5 font-mono text-[10px] text-indigo-300">
                {row.smart_alias}
              </span>
            )}
          </div>
          <div className="mt-0.5 truncate font-mono text-[11px] text-zinc-500">{row.file_path}</div>
        </div>
      </div>
      <div className="flex shrink-0 items-center gap-3">
        <div className="hidden text-right sm:block">
          <div className="font-mono text-xs text-zinc-400">{row.size_formatted}</div>
          <div className="text-[10px] text-zinc-500">{row.modified_date}</div>
        </div>
        <div className="flex items-center gap-1 opacity-80 hover:opacity-100">
          <button
            type="button"
            title="Copy Full Path"
            onClick={(event) => onCopy(row.id, row.file_path, event)}
            className={`rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-zinc-200 ${ROW_TRANSITION}`}
          >
            {isCopied ? <Check size={14} className="text-emerald-400" /> : <Copy size={14} />}
          </button>
          <button
            type="button"
            title="Open in Windows Explorer"
            onClick={(event) => onReveal(row.file_path, event)}
            className={`rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-indigo-400 ${ROW_TRANSITION}`}
          >
            <FolderOpen size={14} />
          </button>
        </div>
      </div>
    </div>
  );
});

// The rows of `results` that are in or near the view of `listRef`, the
// scrolling box, which holds them. The callbacks must keep their identity
// across renders, or every drawn row renders again.
export function ResultRows({ listRef, results, selected, copiedId, onSelect, onOpen, onCopy, onReveal }) {
  const [viewport, setViewport] = useState({ scrollTop: 0, height: 0 });
  const [pitch, setPitch] = useState(ESTIMATED_ROW_HEIGHT_PX + ROW_GAP_PX);
  const bodyRef = useRef(null);
  const pitchRef = useRef(pitch);
  pitchRef.current = pitch;

  const readViewport = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    setViewport((last) =>
      last.scrollTop === list.scrollTop && last.height === list.clientHeight
        ? last
        : { scrollTop: list.scrollTop, height: list.clientHeight });
  }, [listRef]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return undefined;
    readViewport();
    list.addEventListener('scroll', readViewport, { passive: true });
    const observer = new ResizeObserver(readViewport);
    observer.observe(list);
    return () => {
      list.removeEventListener('scroll', readViewport);
      observer.disconnect();
    };
  }, [listRef, readViewport]);

  // Rows are all equally high (every text is on one cut-off line), so the
  // first two drawn give the distance from one row to the next. The browser
  // clamps the scroll position of a shorter list; read it again.
  useLayoutEffect(() => {
    const rows = bodyRef.current?.children;
    if (rows && rows.length > 0) {
      const first = rows[0].getBoundingClientRect();
      const measured = rows.length > 1 ? rows[1].getBoundingClientRect().top - first.top : first.height + ROW_GAP_PX;
      if (measured > 0 && Math.abs(measured - pitchRef.current) > 0.01) setPitch(measured);
    }
    readViewport();
  }, [results, readViewport]);

  // The selected row is shown with the least scrolling, as scrollIntoView's
  // "nearest" would, also when it is not drawn at the moment; its rows are
  // drawn before the next paint rather than after the scroll event. Only a
  // change of the selection scrolls.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list || results.length === 0) return;
    const index = Math.min(selected, results.length - 1);
    const rowPitch = pitchRef.current;
    const top = LIST_PADDING_PX + index * rowPitch;
    const bottom = top + rowPitch - ROW_GAP_PX;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
    readViewport();
    // `results` is read, not watched: a new reply alone must not scroll.
  }, [selected, listRef, readViewport]);

  const { start, end } = visibleRange(viewport.scrollTop, viewport.height, pitch, results.length);
  const rows = [];
  for (let index = start; index < end; index++) {
    const row = results[index];
    rows.push(
      <ResultRow
        key={row.id || row.file_path}
        row={row}
        index={index}
        isSelected={index === selected}
        isCopied={copiedId === row.id}
        onSelect={onSelect}
        onOpen={onOpen}
        onCopy={onCopy}
        onReveal={onReveal}
      />,
    );
  }
  return (
    <div
      ref={bodyRef}
      className="space-y-1"
      style={{ paddingTop: start * pitch, paddingBottom: (results.length - end) * pitch }}
    >
      {rows}
    </div>
  );
}
