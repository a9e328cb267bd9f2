// Starts Holdrun in this page. It checks that the browser can draw the game, loads the game's
// WebAssembly build behind a loading bar, and draws the few things the game leaves to the page:
// the loading and failure screens, the banner about saving, and the advert placeholder. Their
// texts come from texts.js, which the build makes from the game's localization tables.
'use strict';

(() => {
  const LANGUAGES = ['English', 'Japanese', 'Chinese Simplified', 'Chinese Traditional'];
  // The page's lang attribute, so the browser picks Japanese or Chinese glyph shapes to match.
  const HTML_LANG = {
    'English': 'en',
    'Japanese': 'ja',
    'Chinese Simplified': 'zh-Hans',
    'Chinese Traditional': 'zh-Hant',
  };
  // The only query keys that reach the game, and the flag each becomes. Every other key is
  // ignored, and each value goes in as its own argument for the game to check.
  const QUERY_FLAGS = [
    ['level', '--level'],
    ['autoplay', '--autoplay'],
    ['bots', '--bots'],
    ['seed', '--seed'],
    ['lang', '--lang'],
    ['cohort', '--cohort'],
  ];
  // How long the "saving again" banner stays before it goes by itself.
  const SAVED_BANNER_MS = 5000;
  // A reload for a new build is skipped when this tab did one that recently: never a loop.
  const RELOAD_GUARD_KEY = 'holdrun-page/reloadedForUpdate';
  const RELOAD_GUARD_MS = 60000;

  const query = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const loadingFill = loading.querySelector('.fill');
  const failure = document.getElementById('failure');
  const banner = document.getElementById('banner');
  const ad = document.getElementById('ad');
  const adFill = ad.querySelector('.fill');
  const adReward = ad.querySelector('.reward');

  // ---- Language and texts ----

  // The language of a locale such as "ja-JP", "zh_TW.UTF-8" or "zh-Hant-HK". A Chinese locale
  // that names no region or script gets `bareChinese`.
  function localeLanguage(locale, bareChinese) {
    const parts = String(locale).toLowerCase().split(/[.@]/)[0].split(/[-_]/);
    if (parts[0] === 'ja') return 'Japanese';
    if (parts[0] !== 'zh') return 'English';
    const sub = parts[1] || '';
    if (['tw', 'hk', 'mo', 'hant'].includes(sub)) return 'Chinese Traditional';
    if (['cn', 'sg', 'hans'].includes(sub)) return 'Chinese Simplified';
    return bareChinese;
  }

  // lang= in the query is read as the game reads its --lang (a language's name or a locale);
  // without it the browser's first language decides, the one the game is given as its locale.
  function pageLanguage() {
    const asked = query.get('lang');
    if (asked) return LANGUAGES.includes(asked) ? asked : localeLanguage(asked, 'English');
    const browser = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
    return localeLanguage(browser, 'Chinese Simplified');
  }

  const language = pageLanguage();
  const texts = window.holdrunTexts || {};
  if (!window.holdrunTexts) console.warn('holdrun: texts.js is missing; the page shows text keys');

  function text(key) {
    for (const table of [texts[language], texts.English]) {
      if (table && typeof table[key] === 'string') return table[key];
    }
    return key;
  }

  document.documentElement.lang = HTML_LANG[language];
  for (const element of document.querySelectorAll('[data-text]')) {
    element.textContent = text(element.dataset.text);
  }

  // ---- The screen belongs to the game ----

  // Long-press menus, pinch zoom, double-tap zoom, dragging and selecting stay off everywhere.
  for (const type of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (event) => event.preventDefault());
  }
  document.addEventListener('touchmove', (event) => event.preventDefault(), {passive: false});

  // ---- The test hook ----

  let game = null;  // the module, once the game's runtime is up
  let gameReady = false;
  let resolveReady;
  const hook = {
    ready: new Promise((resolve) => {
      resolveReady = resolve;
    }),
    module: null,
    state: () => JSON.parse(running().UTF8ToString(running()._holdrun_web_state())),
    store: () => JSON.parse(running().UTF8ToString(running()._holdrun_web_store())),
    trace: [],
  };
  window.holdrun = hook;

  function running() {
    if (!game) throw new Error('holdrun: the game is not running yet');
    return game;
  }

  function attach(module) {
    game = module;
    hook.module = module;
  }

  // ---- Loading and failure screens ----

  let dependencyPeak = 0;
  let dependencyShare = 0;
  let dataShare = 0;
  let shownProgress = 0;

  // The data download is most of the wait; the runtime's own steps (compiling, unpacking)
  // make up the rest of the bar. The bar never goes back.
  function showProgress() {
    const progress = Math.min(1, 0.85 * dataShare + 0.15 * dependencyShare);
    shownProgress = Math.max(shownProgress, progress);
    loadingFill.style.width = `${(shownProgress * 100).toFixed(1)}%`;
  }

  let failed = false;

  function fail(key, detail) {
    console.error('holdrun:', detail);
    if (failed) return;
    failed = true;
    loading.hidden = true;
    failure.querySelector('.message').textContent = text(key);
    failure.hidden = false;
  }

  function hasWebGL2() {
    try {
      return Boolean(window.WebGL2RenderingContext && document.createElement('canvas').getContext('webgl2'));
    } catch (error) {
      return false;
    }
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} could not be loaded`));
      document.body.appendChild(script);
    });
  }

  // ---- The banner about saving ----

  let bannerTimer = 0;

  function showBanner(message, ok) {
    clearTimeout(bannerTimer);
    banner.querySelector('.message').textContent = message;
    banner.dataset.ok = ok ? 'true' : 'false';
    banner.hidden = false;
    if (ok) bannerTimer = setTimeout(hideBanner, SAVED_BANNER_MS);
  }

  function hideBanner() {
    clearTimeout(bannerTimer);
    banner.hidden = true;
  }

  banner.querySelector('.dismiss').addEventListener('click', (event) => {
    event.currentTarget.blur();
    hideBanner();
  });

  // ---- The advert placeholder ----

  let adKind = null;

  // Called each frame the advert's state changes: null when none shows.
  function showAd(state) {
    if (!state) {
      if (adKind !== null) {
        adKind = null;
        ad.hidden = true;
      }
      return;
    }
    if (state.kind !== adKind) {
      adKind = state.kind;
      ad.dataset.kind = state.kind;
      adReward.hidden = state.kind !== 'rewarded';
      ad.hidden = false;
    }
    const progress = Math.min(1, Math.max(0, Number(state.progress) || 0));
    adFill.style.width = `${(progress * 100).toFixed(1)}%`;
  }

  ad.querySelector('.close').addEventListener('click', (event) => {
    event.currentTarget.blur();
    if (game) game._holdrun_web_close_ad();
  });

  // ---- Offline play ----

  // The service worker keeps every file of this build, so the game starts without a network
  // after the first visit. It needs a secure origin (https, or localhost).
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('holdrun: no offline play:', error);
    });
  }

  // A new build's worker took over. While the game is still loading, a reload brings every
  // file from the one build; once it runs, the new build starts with the next visit.
  function watchForNewBuild() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (gameReady || failed) return;
      let last = 0;
      try {
        last = Number(sessionStorage.getItem(RELOAD_GUARD_KEY)) || 0;
        if (Date.now() - last < RELOAD_GUARD_MS) return;
        sessionStorage.setItem(RELOAD_GUARD_KEY, String(Date.now()));
      } catch (error) {
        return;  // without a guard, no reload at all
      }
      window.location.reload();
    });
  }

  // ---- Starting the game ----

  function gameArguments() {
    const args = [];
    for (const [key, flag] of QUERY_FLAGS) {
      const value = query.get(key);
      if (value !== null && value !== '') args.push(flag, value);
    }
    return args;
  }

  async function start() {
    watchForNewBuild();
    if (!hasWebGL2()) {
      fail('Web.NoWebGL', 'this browser gives no WebGL 2 context');
      return;
    }
    try {
      await loadScript('holdrun.js');
    } catch (error) {
      fail('Web.LoadFailed', error.message);
      return;
    }
    if (typeof window.createHoldrun !== 'function') {
      fail('Web.LoadFailed', 'holdrun.js did not define createHoldrun');
      return;
    }

    const config = {
      canvas: canvas,
      arguments: gameArguments(),
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      setStatus: (status) => {
        // "Downloading data... (loaded/total)"; the words themselves are not shown.
        const match = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(String(status));
        if (match && Number(match[2]) > 0) dataShare = Number(match[1]) / Number(match[2]);
        showProgress();
      },
      monitorRunDependencies: (left) => {
        dependencyPeak = Math.max(dependencyPeak, left);
        dependencyShare = dependencyPeak ? (dependencyPeak - left) / dependencyPeak : 0;
        if (left === 0) dataShare = 1;
        showProgress();
      },
      onAbort: (what) => fail('Web.LoadFailed', `the game stopped: ${what}`),
      holdrunStoreProblem: (message, ok) => {
        showBanner(message || text(ok ? 'Web.StorageSaved' : 'Web.StorageRefused'), Boolean(ok));
      },
      holdrunAd: showAd,
      holdrunReady: () => {
        if (gameReady) return;
        gameReady = true;
        if (!game) attach(config);
        loading.hidden = true;
        canvas.focus({preventScroll: true});
        resolveReady();
        registerServiceWorker();
      },
    };
    if (query.get('trace') === '1') {
      config.holdrunTrace = (line) => {
        try {
          hook.trace.push(JSON.parse(line));
        } catch (error) {
          console.warn('holdrun: a trace line that is not JSON:', line);
        }
      };
    }

    try {
      attach(await window.createHoldrun(config));
    } catch (error) {
      fail('Web.LoadFailed', error && error.message ? error.message : String(error));
    }
  }

  start();
})();
