// Runs before the game's program: the store's folder from IndexedDB, the game's arguments, and the
// automation script named in the page's address (index.html?script=NAME).
var Module = typeof Module !== "undefined" ? Module : {};
(function () {
  var params = new URLSearchParams(location.search);
  var script = params.get("script");
  var scriptOk = script && /^[A-Za-z0-9_.-]+$/.test(script);
  // A scripted check runs without a window, as on the desktop, each print line to the console.
  // Its data folder is in memory only: a check never touches the saved progress.
  Module.arguments = scriptOk ? ["--assets", "/assets", "--headless", "--data-dir", "/scratch", "--script", "/scripts/" + script]
                              : ["--assets", "/assets"];
  // The test network's settings, as the desktop's --adnet takes them (index.html?adnet=capstart=0).
  var adnet = params.get("adnet");
  if (adnet && /^[a-z]+=[A-Za-z0-9.]+(,[a-z]+=[A-Za-z0-9.]+)*$/.test(adnet)) Module.arguments.push("--adnet", adnet);
  else if (adnet) console.error("kerbside: bad adnet settings \"" + adnet + "\"");
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // The progress lives in /data (kept in IndexedDB); the game reads its folder from XDG_DATA_HOME.
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    ENV.XDG_DATA_HOME = "/data";
    addRunDependency("kerbside-store");
    FS.syncfs(true, function (err) {
      if (err) console.error("kerbside: cannot read the saved progress from IndexedDB: " + err);
      removeRunDependency("kerbside-store");
    });
    if (script && !scriptOk) console.error("kerbside: bad script name \"" + script + "\"");
    if (scriptOk) {
      addRunDependency("kerbside-script");
      fetch("scripts/" + script).then(function (r) {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.text();
      }).then(function (text) {
        FS.mkdir("/scripts");
        FS.writeFile("/scripts/" + script, text);
      }).catch(function (e) {
        console.error("kerbside: cannot read script \"" + script + "\": " + e);
      }).finally(function () {
        removeRunDependency("kerbside-script");
      });
    }
  });
})();
