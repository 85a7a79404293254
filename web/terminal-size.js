// The terminals' size, the same for every program's terminal. As many columns as fit the page,
// 80 at most, as a console window has: a phone's narrow screen wraps the lines rather than
// hiding their ends. As many rows as fit the visible height, 24 at most: a phone in landscape,
// or with its on-screen keyboard open, keeps the whole terminal, the prompt included, in view.
// The page's wiring (page.js) refits them when the window or the visible part changes.
'use strict';
/* exported font, layout, fit, keepInView, refit */
/* global terminals, current, sessions */

const font = { family: 'DejaVu Sans Mono, Menlo, Consolas, monospace', size: 15 };
const layout = { cols: 80, rows: 24, cell: null };
function measureCell() {
  const context = document.createElement('canvas').getContext('2d');
  context.font = font.size + 'px ' + font.family;
  const width = context.measureText('W'.repeat(10)).width / 10;
  return { width, height: Math.ceil(font.size * 1.2) };
}
function fit() {
  if (!layout.cell) layout.cell = measureCell();
  const room = terminals.clientWidth - 16 - 14;  // the padding and the scroll bar
  layout.cols = Math.max(20, Math.min(80, Math.floor(room / layout.cell.width)));
  // The visible height as at no zoom: pinching in does not take rows away, a keyboard does.
  const view = window.visualViewport;
  const visible = view ? view.height * view.scale : window.innerHeight;
  // The cell's height as drawn, once a terminal is on the page.
  const screen = current && current.panel.querySelector('.xterm-screen');
  if (screen && screen.clientHeight > 0) layout.cell.height = screen.clientHeight / current.term.rows;
  layout.rows = Math.max(5, Math.min(24, Math.floor((visible - 24) / layout.cell.height)));
  for (const session of sessions.values()) {
    if (session.term.cols !== layout.cols || session.term.rows !== layout.rows) {
      session.term.resize(layout.cols, layout.rows);
    }
  }
}
// Scrolls the page so that the terminal being typed at is inside the visible part.
function keepInView(session) {
  const rect = session.panel.getBoundingClientRect();
  const top = window.visualViewport ? window.visualViewport.offsetTop : 0;
  const bottom = top + (window.visualViewport ? window.visualViewport.height : window.innerHeight);
  if (rect.bottom > bottom) window.scrollBy(0, Math.min(rect.bottom - bottom, rect.top - top));
  else if (rect.top < top) window.scrollBy(0, rect.top - top);
}
function refit() {
  fit();
  if (current && current.panel.contains(document.activeElement)) keepInView(current);
}
