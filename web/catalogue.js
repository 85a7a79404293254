// The page's programs: which there are (the build's, programs.js) and their titles (the page's
// menu in index.html), whether this host lets them run at all, and each one's factory, loaded
// the first time it is asked for.
'use strict';
/* exported catalogue */
/* global builtPrograms */

const catalogue = (() => {
  const names = Object.keys(builtPrograms);

  // The title of each program is its link's text in the menu, without the line below it.
  const titles = new Map(names.map((name) => {
    const link = document.querySelector(`#programs a[data-program="${name}"]`);
    return [name, link ? link.firstChild.textContent.trim() : name];
  }));

  // Whether the host lets the page compile WebAssembly: a content security policy without
  // 'wasm-unsafe-eval' refuses even the smallest module, and the programs could not start.
  const webAssemblyAllowed = (() => {
    try {
      new WebAssembly.Module(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
      return true;
    } catch {
      return false;
    }
  })();

  // Loads a script by a <script> tag (pages opened from disk may not fetch files), once; a load
  // that failed is tried again the next time.
  const scripts = new Map();
  function loadScript(src) {
    if (!scripts.has(src)) {
      scripts.set(src, new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = src;
        script.onload = resolve;
        script.onerror = () => {
          scripts.delete(src);
          script.remove();
          reject(new Error(src + ' nem tölthető be'));
        };
        document.body.appendChild(script);
      }));
    }
    return scripts.get(src);
  }

  return {
    names,
    first: names[0],
    has: (name) => titles.has(name),
    title: (name) => titles.get(name),
    webAssemblyAllowed,
    // The program's factory (PROGRAM.js defines it, a global function by the name that the
    // build gave it) and that name, once its script is loaded; rejects when it cannot be.
    async load(name) {
      await loadScript(name + '.js');
      const factory = window[builtPrograms[name]];
      if (typeof factory !== 'function') throw new Error('hiányzik a ' + name + '.js');
      return { factory, factoryName: builtPrograms[name] };
    },
  };
})();
