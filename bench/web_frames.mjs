// The web build's first picture and frame time in headless Chromium (SwiftShader, software WebGL2),
// beside the desktop build's (an offscreen window on Mesa's software GL). Run both on two cores:
//
//   taskset -c 0,1 node bench/web_frames.mjs [--desktop build/release/app/kerbside] [--site build/web/site]
//
// First picture: from the page's navigation (the program's start, on the desktop) to the end of the
// first frame. Frame time: the mean over the main menu's showroom for a few seconds (the 3D scene).
import { createServer } from "node:http";
import { readFileSync, existsSync, statSync, mkdtempSync, rmSync } from "node:fs";
import { execFileSync, spawnSync } from "node:child_process";
import { extname, join, resolve, dirname } from "node:path";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, "..");
const require = createRequire(join(source, "tests/web/package.json"));
const { chromium } = require("playwright-core");
const arg = (name, fallback) => (process.argv.includes(name) ? process.argv[process.argv.indexOf(name) + 1] : fallback);
const site = resolve(arg("--site", join(source, "build/web/site")));
const desktop = arg("--desktop", ["build/release/app/kerbside", "build/dev/app/kerbside"].map((p) => join(source, p)).find(existsSync));
const seconds = Number(arg("--seconds", "5"));

const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
               ".webmanifest": "application/manifest+json"};
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
  const file = join(site, path === "/" ? "index.html" : path);
  if (!file.startsWith(site) || !existsSync(file) || !statSync(file).isFile()) return res.writeHead(404).end();
  res.writeHead(200, {"Content-Type": types[extname(file)] ?? "application/octet-stream"}).end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const chromiumPath = process.env.CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const browser = await chromium.launch({executablePath: chromiumPath,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
         "--disable-component-update", "--no-first-run"]});
const context = await browser.newContext({viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true});
const page = await context.newPage();
const t0 = Date.now();
await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
await page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun &&
                                  Module.ccall("kb_game_seconds", "number", [], []) >= 0, null, {polling: 10, timeout: 120000});
const webFirst = (Date.now() - t0) / 1000;
await page.waitForTimeout(9000);  // the splash, then the menu's first step
// The welcome step's button, then the profile's Back: the showroom.
await page.touchscreen.tap(421, 319);
await page.waitForTimeout(1500);
await page.touchscreen.tap(68, 362);
await page.waitForTimeout(3000);
const webFrame = await page.evaluate((s) => new Promise((done) => {
  let n = 0;
  const start = performance.now();
  const tick = (t) => (t - start < s * 1000 ? (++n, requestAnimationFrame(tick)) : done((t - start) / n));
  requestAnimationFrame(tick);
}), seconds);
await browser.close();
server.close();

// The desktop: the first picture is a screenshot after one frame; the frame time the difference to one
// after many more, per frame.
let desktopFirst = NaN, desktopFrame = NaN;
if (desktop) {
  const data = mkdtempSync(join(tmpdir(), "kerbside-bench-"));
  const run = (frames) => {
    const started = process.hrtime.bigint();
    const r = spawnSync(desktop, ["--data-dir", data, "--screenshot", join(data, "shot.png"), "--screenshot-after", String(frames)],
                        {env: {...process.env, SDL_VIDEODRIVER: "offscreen"}, stdio: "ignore"});
    if (r.status !== 0) throw new Error(`${desktop} failed (${r.status})`);
    return Number(process.hrtime.bigint() - started) / 1e9;
  };
  desktopFirst = run(1);
  const many = 60 * seconds;
  desktopFrame = (run(many + 1) - run(1)) / many;
  rmSync(data, {recursive: true, force: true});
}
const ms = (s) => (s * 1000).toFixed(1);
console.log(`first picture    web ${webFirst.toFixed(2)} s    desktop ${desktopFirst.toFixed(2)} s`);
console.log(`frame time       web ${webFrame.toFixed(1)} ms (main menu showroom, ${(1000 / webFrame).toFixed(0)} fps)    ` +
            `desktop ${ms(desktopFrame)} ms (splash to menu, offscreen; ${desktop ?? "no desktop build"})`);
