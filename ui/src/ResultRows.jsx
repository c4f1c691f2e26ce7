import { memo, useCallback, useLayoutEffect, useRef, useState } from 'react';
import { Check, Copy, FolderOpen } from 'lucide-react';

import { iconForExtension } from './icons.js';

// Colour, border and shadow changes of rows and row buttons share one timing.
const ROW_TRANSITION = 'transition-[color,background-color,border-color,box-shadow] duration-150';

// The gap between rows (space-y-1), in px.
const ROW_GAP_PX = 4;
// A row's height before one has been measured: 16 px padding, 2 px border,
// the 20 px name line, 2 px between the lines and the 16.5 px path line.
const ESTIMATED_ROW_HEIGHT_PX = 56.5;
// Rows drawn beyond each edge of the visible part, so that a short scroll or
// an arrow key finds its row already there.
const OVERSCAN_ROWS = 8;
// WebKit and Chromium both clamp an element's height near 33.5 M px, which a
// list of some 550,000 rows reaches, and WebKit paints nothing much below
// 16 M px (at 15 M it still does, at 30 M not). A taller list is drawn in a
// box of this height, and its scroll position is mapped onto the whole list.
const MAX_BODY_HEIGHT_PX = 12_000_000;
// A 32-bit float holds every multiple of 4 up to 67 M exactly.
const SPACER_STEP_PX = 4;

// The list's geometry: `body` is the height of the box the rows are drawn
// in, `scale` turns the box's scroll position into the whole list's, and
// `range` is the whole list's scroll range. Below the clamp the box is as
// tall as every row together and the scale is 1. The view's height is the
// exact one, not the rounded clientHeight: the browser's own scroll range
// ends at the exact height, and the scale must end the whole list there.
function listGeometry(count, pitch, padding, viewportHeight) {
  const whole = Math.max(0, count * pitch - ROW_GAP_PX);
  const body = Math.min(whole, MAX_BODY_HEIGHT_PX);
  const range = Math.max(0, whole + 2 * padding - viewportHeight);
  const boxRange = Math.max(0, body + 2 * padding - viewportHeight);
  return { body, range, scale: boxRange > 0 ? range / boxRange : 1 };
}

// The rows in and near the view, given where the view's top lies in the
// whole list.
function visibleRange(offset, viewportHeight, pitch, padding, count) {
  const first = Math.floor((offset - padding) / pitch);
  const last = Math.ceil((offset + viewportHeight - padding) / pitch);
  return {
    start: Math.max(0, Math.min(count, first - OVERSCAN_ROWS)),
    end: Math.max(0, Math.min(count, last + OVERSCAN_ROWS)),
  };
}

// Where the view of `list` stands: the box's scroll position, height
// (rounded and exact) and padding, the scale of its scroll position onto the
// whole list, and `offset`, the view's top in the whole list. `placed` is
// what a scroll of the selection left, if anything.
function readPlace(list, count, pitch, placed) {
  const padding = parseFloat(getComputedStyle(list).paddingTop) || 0;
  const { scrollTop, clientHeight: height } = list;
  const exactHeight = list.getBoundingClientRect().height;
  const { scale } = listGeometry(count, pitch, padding, exactHeight);
  const offset = placed && placed.scrollTop === scrollTop && placed.height === height ? placed.offset : scrollTop * scale;
  return { scrollTop, height, exactHeight, padding, scale, offset };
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

// The result list: the scrolling box `listRef` and, while `results` is
// empty, `children` (the empty state) in it, else the rows of `results` in
// and near its view. The callbacks must keep their identity across renders,
// or every drawn row renders again.
export function ResultRows({ listRef, results, selected, copiedId, onSelect, onOpen, onCopy, onReveal, children }) {
  // `offset` is where the view's top lies in the whole list; it is the box's
  // scroll position times the scale, or the exact place a scroll of the
  // selection asked for, while the box stays where that scroll left it.
  const [viewport, setViewport] = useState({ scrollTop: 0, height: 0, exactHeight: 0, offset: 0, padding: 0 });
  const [pitch, setPitch] = useState(ESTIMATED_ROW_HEIGHT_PX + ROW_GAP_PX);
  const bodyRef = useRef(null);
  const pitchRef = useRef(pitch);
  pitchRef.current = pitch;
  const countRef = useRef(results.length);
  countRef.current = results.length;
  // The box's scroll position and height that a scroll of the selection
  // left, with the exact offset it asked for: a box's scroll position may be
  // rounded to whole pixels, which the scale would make several.
  const placedRef = useRef(null);

  const readViewport = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    const { scrollTop, height, exactHeight, offset, padding } = readPlace(list, countRef.current, pitchRef.current, placedRef.current);
    setViewport((last) =>
      last.scrollTop === scrollTop && last.height === height && last.exactHeight === exactHeight &&
      last.offset === offset && last.padding === padding
        ? last
        : { scrollTop, height, exactHeight, offset, padding });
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
    placedRef.current = null;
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
    const { height, offset, padding, scale } = readPlace(list, results.length, rowPitch, placedRef.current);
    const top = padding + index * rowPitch;
    const bottom = top + rowPitch - ROW_GAP_PX;
    let wanted = null;
    if (top < offset) wanted = top;
    else if (bottom > offset + height) wanted = bottom - height;
    if (wanted !== null) {
      list.scrollTop = wanted / scale;
      placedRef.current = scale === 1 ? null : { scrollTop: list.scrollTop, height, offset: wanted };
    }
    readViewport();
    // `results` is read, not watched: a new reply alone must not scroll.
  }, [selected, listRef, readViewport]);

  let content = children;
  if (results.length > 0) {
    const { height, exactHeight, offset, padding, scrollTop } = viewport;
    const { body, range } = listGeometry(results.length, pitch, padding, exactHeight);
    const viewOffset = Math.min(offset, range);
    const { start, end } = visibleRange(viewOffset, height, pitch, padding, results.length);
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
    // The drawn rows sit where the whole list would show them in the view:
    // after a spacer and a small margin (negative above the first rows of a
    // mapped list). The browsers keep CSS lengths as 32-bit floats, which at
    // tens of millions of pixels miss by a pixel or two, so the spacer is a
    // multiple of 4 px, held exactly. Nothing here is positioned or clipped:
    // WebKit does not paint a layer of its own that far down. The body is a
    // formatting context of its own, so that the margin stays inside it.
    const rowsTop = start * pitch - viewOffset + scrollTop;
    const spacer = Math.max(0, Math.floor(rowsTop / SPACER_STEP_PX) * SPACER_STEP_PX);
    content = (
      <div style={{ height: body, display: 'flow-root' }}>
        <div style={{ height: spacer }} />
        <div ref={bodyRef} className="space-y-1" style={{ marginTop: rowsTop - spacer }}>
          {rows}
        </div>
      </div>
    );
  }
  // The list places its rows itself; the browser's scroll anchoring would
  // move the scroll position whenever the spacer above them changes.
  return (
    <div ref={listRef} className="min-h-0 flex-1 space-y-1 overflow-y-auto p-2" style={{ overflowAnchor: 'none' }}>
      {content}
    </div>
  );
}
