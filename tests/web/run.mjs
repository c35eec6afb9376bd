// The web build's browser tests: the site in build/web/site played in Debian's Chromium as a phone held
// across (844 x 390, touch), one row of the table per flow. Every flow fails on a page error, a shader
// that does not compile or link, or a WebGL error in the console.
//
//   node tests/web/run.mjs [SITE] [--only NAME]      (tools/test runs it after tools/web --build-only)
//
// Chromium is the one on PATH (or $CHROMIUM); playwright-core drives it and downloads no browser.
import { createServer } from "node:http";
import { readFileSync, existsSync, statSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { extname, join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, "../..");
const args = process.argv.slice(2);
const only = args.includes("--only") ? args[args.indexOf("--only") + 1] : null;
const site = resolve(args.find((a, i) => !a.startsWith("--") && args[i - 1] !== "--only") ?? join(source, "build/web/site"));
if (!existsSync(join(site, "kerbside.wasm"))) {
  console.error(`web tests: no site in ${site} (tools/web --build-only makes it)`);
  process.exit(2);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (apt-get install chromium, or set CHROMIUM)");
}

// The site, served as a static server would (the service worker needs http, not file:).
const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
               ".webmanifest": "application/manifest+json", ".png": "image/png", ".svg": "image/svg+xml", ".txt": "text/plain"};
let serving = true;
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
  const file = join(site, path === "/" ? "index.html" : path);
  if (!serving || !file.startsWith(site) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(serving ? 404 : 503);
    res.end();
    return;
  }
  res.writeHead(200, {"Content-Type": types[extname(file)] ?? "application/octet-stream"});
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const base = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"],
});

// A fresh phone: its own storage, touch, landscape.
async function phone() {
  const context = await browser.newContext({viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true,
                                            deviceScaleFactor: 1});
  const page = await context.newPage();
  const log = [];
  const faults = [];
  page.on("console", (m) => {
    const text = m.text();
    log.push(text);
    if (/shader does not (compile|link)|WebGL: |GL_INVALID|GL error/i.test(text)) faults.push(text);
  });
  page.on("pageerror", (e) => faults.push("page error: " + e.message));
  return {context, page, log, faults};
}

async function started(page) {
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun, null, {timeout: 60000});
  await page.waitForFunction(() => Module.ccall("kb_game_seconds", "number", [], []) > 1, null, {timeout: 60000});
}
const gameSeconds = (page) => page.evaluate(() => Module.ccall("kb_game_seconds", "number", [], []));
const until = async (what, test, ms = 20000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error("timed out waiting for " + what);
};
function check(ok, what) {
  if (!ok) throw new Error(what);
}

// The places on the 844 x 390 screen that the flows tap (the menus lay out by the screen's size).
const at = {letsGo: [421, 319], nameField: [421, 120], companyField: [421, 168], save: [421, 200],
            profileBack: [68, 362], play: [421, 338], adClose: [809, 89]};
// Waits for `s` seconds of game time, however slowly the machine runs the frames.
const waitGame = async (page, s) => {
  const from = await gameSeconds(page);
  await until(`${s} s of game time`, async () => (await gameSeconds(page)) >= from + s, 60000);
};
const tap = (page, [x, y]) => page.touchscreen.tap(x, y);

// Types as a phone's on-screen keyboard does: key presses the page cannot read ("Unidentified"),
// then the field's input event with the text.
async function softType(page, text) {
  for (const ch of text) {
    await page.evaluate((c) => {
      const f = document.getElementById("keyboard");
      f.dispatchEvent(new KeyboardEvent("keydown", {key: "Unidentified", keyCode: 229, bubbles: true}));
      f.value += c;
      f.dispatchEvent(new InputEvent("input", {data: c, inputType: "insertText", bubbles: true}));
    }, ch);
    await page.waitForTimeout(50);
  }
}

// Whether any file of the saved progress (the store and its journal, in IndexedDB's copy) holds `text`.
const storeHolds = (page, text) => page.evaluate((t) => {
  const want = new TextEncoder().encode(t);
  const holds = (bytes) => {
    outer: for (let i = 0; i + want.length <= bytes.length; ++i) {
      for (let k = 0; k < want.length; ++k) if (bytes[i + k] !== want[k]) continue outer;
      return true;
    }
    return false;
  };
  const walk = (dir) => Module.FS.readdir(dir).filter((n) => n !== "." && n !== "..").some((n) => {
    const p = dir + "/" + n;
    return Module.FS.isDir(Module.FS.stat(p).mode) ? walk(p) : holds(Module.FS.readFile(p));
  });
  return walk("/data");
}, text);

const flows = [
  {
    name: "first start shows its first picture and plays in the frame without GL errors",
    async run({page}) {
      await page.goto(base + "index.html");
      await started(page);
      const a = await gameSeconds(page);
      await page.waitForTimeout(1500);
      check((await gameSeconds(page)) > a, "game time does not pass on a visible page");
      check(await page.evaluate(() => document.getElementById("status").style.display === "none"),
            "the loading line is still shown");
    },
  },
  {
    name: "profile typed with the on-screen keyboard is kept across a reload",
    async run({page}) {
      await page.goto(base + "index.html");
      await started(page);
      await page.waitForTimeout(6000);  // the splash, then the welcome step
      await tap(page, at.letsGo);
      await page.waitForTimeout(1500);
      await tap(page, at.nameField);
      await until("the on-screen keyboard's field to take focus",
                  () => page.evaluate(() => document.activeElement && document.activeElement.id === "keyboard"));
      await softType(page, "Ada Webb");
      await tap(page, at.companyField);
      await softType(page, "Tram Lines");
      await tap(page, at.save);
      await until("the store to hold the name", () => storeHolds(page, "Ada Webb"));
      await page.waitForTimeout(1000);  // the copy to IndexedDB
      await page.reload();
      await started(page);
      check(await storeHolds(page, "Ada Webb"), "the name is gone after a reload");
      check(await storeHolds(page, "Tram Lines"), "the company is gone after a reload");
    },
  },
  {
    name: "a full-screen ad is closed by a tap on its X",
    async run({page, log}) {
      // The game keeps the first minute of a session free of interstitials: this network has no such cap.
      await page.goto(base + "index.html?adnet=capstart=0");
      await started(page);
      await waitGame(page, 5.5);  // the splash
      await tap(page, at.letsGo);
      await waitGame(page, 1.5);
      await tap(page, at.profileBack);
      await waitGame(page, 3);
      await tap(page, at.play);  // the menu's way to the levels shows an interstitial
      await until("the interstitial", async () => log.some((l) => /adnet: show interstitial/.test(l)));
      // Its X takes taps once the ad has settled: tap as a player does until it goes.
      const closed = () => log.some((l) => /adnet: closed interstitial/.test(l));
      for (let i = 0; i < 10 && !closed(); ++i) {
        await waitGame(page, 1);
        await tap(page, at.adClose);
      }
      await until("the interstitial to close", async () => closed());
    },
  },
  {
    name: "a hidden page pauses the game: its time stands still",
    async run({page}) {
      await page.goto(base + "index.html");
      await started(page);
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "hidden", {value: h, configurable: true});
        Object.defineProperty(document, "visibilityState", {value: h ? "hidden" : "visible", configurable: true});
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      await setHidden(true);
      await page.waitForTimeout(300);
      const a = await gameSeconds(page);
      await page.waitForTimeout(2000);
      const b = await gameSeconds(page);
      check(b === a, `game time went on while hidden (${a} s, then ${b} s)`);
      await setHidden(false);
      await page.waitForTimeout(1500);
      check((await gameSeconds(page)) > b, "game time does not go on once the page is back");
    },
  },
  {
    name: "a reload with the server gone is served by the service worker",
    async run({page}) {
      await page.goto(base + "index.html");
      await started(page);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await until("the offline copy", () => page.evaluate(async () => {
        const names = await caches.keys();
        for (const n of names) if (await (await caches.open(n)).match("kerbside.wasm")) return true;
        return false;
      }));
      serving = false;
      try {
        await page.reload();
        await started(page);
      } finally {
        serving = true;
      }
    },
  },
  {
    name: "a scripted check prints in the console what the headless desktop run prints",
    async run({page, log}) {
      // City level 1 driven up the street into its first stop, Bullet and all.
      const script = "city_drive";
      const expected = readFileSync(join(source, "tests/scripts", script + ".expected"), "utf8").trim().split("\n");
      const lines = () => log.filter((l) => l.startsWith("{"));
      await page.goto(base + "index.html?script=" + script + ".txt");
      await until("the script's lines", async () => lines().length >= expected.length, 240000);
      const printed = lines().slice(0, expected.length);
      check(JSON.stringify(printed) === JSON.stringify(expected),
            "the console's lines differ:\n" + printed.join("\n") + "\n--- expected:\n" + expected.join("\n"));
    },
  },
];

let failed = 0;
for (const flow of flows) {
  if (only && !flow.name.includes(only)) continue;
  const started_ = Date.now();
  const p = await phone();
  try {
    await flow.run(p);
    if (p.faults.length) throw new Error("console faults:\n  " + p.faults.join("\n  "));
    console.log(`ok   ${flow.name} (${((Date.now() - started_) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    const shot = join(site, "..", "failed-" + flows.indexOf(flow) + ".png");
    await p.page.screenshot({path: shot}).catch(() => {});
    console.log(`FAIL ${flow.name}: ${e.message}\n     screenshot: ${shot}\n     last console lines:\n       ` +
                p.log.slice(-8).join("\n       "));
  } finally {
    await p.context.close();
  }
}
await browser.close();
server.close();
console.log(failed ? `web tests: ${failed} failed` : "web tests: all passed");
process.exit(failed ? 1 : 0);
