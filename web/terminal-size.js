// The terminals' size, the same for every program's terminal. As many columns as fit the page,
// 80 at most, as a console window has: a phone's narrow screen wraps the lines rather than
// hiding their ends. As many rows as fit the visible height, 24 at most: a phone in landscape,
// or with its on-screen keyboard open, keeps the whole terminal, the prompt included, in view.
// The page's wiring (page.js) fits them again when the window or the visible part changes.
'use strict';
/* exported terminalSize */

const terminalSize = (() => {
  // The size a new terminal gets: the last one fitted.
  const size = { cols: 80, rows: 24, fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
    fontSize: 15 };
  let cell = null;
  function measureCell() {
    const context = document.createElement('canvas').getContext('2d');
    context.font = size.fontSize + 'px ' + size.fontFamily;
    const width = context.measureText('W'.repeat(10)).width / 10;
    return { width, height: Math.ceil(size.fontSize * 1.2) };
  }

  // Fits the terminals of `sessions`, in `container`, to the page; `shown`, the session shown
  // (or null), tells the height of a row as drawn.
  function fit(container, sessions, shown) {
    if (!cell) cell = measureCell();
    const room = container.clientWidth - 16 - 14;  // the padding and the scroll bar
    size.cols = Math.max(20, Math.min(80, Math.floor(room / cell.width)));
    // The visible height as at no zoom: pinching in does not take rows away, a keyboard does.
    const view = window.visualViewport;
    const visible = view ? view.height * view.scale : window.innerHeight;
    // The cell's height as drawn, once a terminal is on the page.
    const screen = shown && shown.panel.querySelector('.xterm-screen');
    if (screen && screen.clientHeight > 0) cell.height = screen.clientHeight / shown.term.rows;
    size.rows = Math.max(5, Math.min(24, Math.floor((visible - 24) / cell.height)));
    for (const session of sessions) {
      if (session.term.cols !== size.cols || session.term.rows !== size.rows) {
        session.term.resize(size.cols, size.rows);
      }
    }
  }

  // Scrolls the page so that `element`, the terminal being typed at, is inside the visible part.
  function keepInView(element) {
    const rect = element.getBoundingClientRect();
    const view = window.visualViewport;
    const top = view ? view.offsetTop : 0;
    const bottom = top + (view ? view.height : window.innerHeight);
    if (rect.bottom > bottom) window.scrollBy(0, Math.min(rect.bottom - bottom, rect.top - top));
    else if (rect.top < top) window.scrollBy(0, rect.top - top);
  }

  return { size, fit, keepInView };
})();
