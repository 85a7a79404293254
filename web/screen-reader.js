// The screen reader. What the terminal of the program shown prints is read out from the start
// by a live region (#speech): the lines finished since the last look (the last 10 of them,
// blank ones left out) and the line that the cursor is on (a prompt), four times a second at
// most; a line being typed is left to the screen reader's own echo. The screen-reader mode of
// xterm.js (the checkbox), which reads the rows themselves and also what is printed, takes over
// when it is on.
'use strict';
/* exported screenReader */

const screenReader = (() => {
  // Reads out what `session`'s terminal prints into the live region `speech`, but while
  // `silent()` (its terminal is not the one shown, or xterm.js's mode reads it).
  function speakFor(session, speech, silent) {
    let feeds = 0;  // the line feeds so far
    let feedsSaid = 0;
    let typed = false;
    let cursorSaid = '';
    let timer = null;
    session.term.onLineFeed(() => ++feeds);
    session.term.onData(() => {
      typed = true;
    });
    session.term.onWriteParsed(() => {
      if (timer === null) timer = setTimeout(speak, 250);
    });
    function speak() {
      timer = null;
      const fresh = feeds - feedsSaid;
      const spoken = typed && fresh === 0;
      feedsSaid = feeds;
      typed = false;
      if (silent() || spoken) return;
      const buffer = session.term.buffer.active;
      // Rows wrapped at the terminal's width make one line.
      const lineEndingAt = (row) => {
        let text = '';
        let y = row;
        for (; y >= 0; --y) {
          const line = buffer.getLine(y);
          if (!line) break;
          text = line.translateToString(true) + text;
          if (!line.isWrapped) break;
        }
        return [text, y - 1];
      };
      const cursorRow = buffer.baseY + buffer.cursorY;
      let [cursorText, row] = lineEndingAt(cursorRow);
      const lines = [];
      for (let count = Math.min(fresh, 10); count > 0 && row >= 0; --count) {
        const [text, above] = lineEndingAt(row);
        lines.unshift(text);
        row = above;
      }
      cursorText = cursorText.trimEnd();
      if (cursorText !== '' && (fresh > 0 || cursorText !== cursorSaid)) lines.push(cursorText);
      cursorSaid = cursorText;
      const said = lines.map((line) => line.trim()).filter((line) => line !== '');
      if (said.length === 0) return;
      const item = document.createElement('p');
      item.textContent = said.join('\n');
      speech.appendChild(item);
      while (speech.childElementCount > 20) speech.firstElementChild.remove();
    }
  }

  // xterm.js's screen-reader mode keeps the terminal's rows as a list that a screen reader
  // reads, each blank row as a blank item: those are hidden from it, as they are drawn. Called
  // for a terminal's `panel` whenever the mode is turned on or off.
  const watched = new WeakMap();  // panel -> { tree, observer }
  function quietBlankRows(panel) {
    const tree = panel.querySelector('.xterm-accessibility-tree');
    const before = watched.get(panel);
    if (before && tree === before.tree) return;
    if (before) before.observer.disconnect();
    watched.delete(panel);
    if (!tree) return;
    const mark = () => {
      for (const row of tree.children) {
        const blank = row.textContent.trim() === '';
        if (blank !== row.hasAttribute('aria-hidden')) {
          if (blank) row.setAttribute('aria-hidden', 'true');
          else row.removeAttribute('aria-hidden');
        }
      }
    };
    const observer = new MutationObserver(mark);
    observer.observe(tree, { childList: true, subtree: true, characterData: true });
    watched.set(panel, { tree, observer });
    mark();
  }

  return { speakFor, quietBlankRows };
})();
