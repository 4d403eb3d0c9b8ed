// Plays the web client's first start in headless Chromium as a phone: the download, the guest
// sign-in, the caution screen, the prologue, the page hidden and shown again, the lobby, and a
// reload that resumes there.
//   node play.mjs SERVER_BINARY CONTENT_ROOT WEB_ROOT OUT_DIR [DESKTOP_SHOTS]
// Starts its own nightmark-server on a free loopback port, so the page and the game share one
// origin. Fails on any console error, a page error, a blank screen, a download without its
// progress bar, or, given the desktop client's screenshots of the same start, a screen that does
// not look like the desktop's.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [serverBin, contentRoot, webRoot, outDir, desktopShots] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node play.mjs SERVER_BINARY CONTENT_ROOT WEB_ROOT OUT_DIR [DESKTOP_SHOTS]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nm-web-'));
const server = spawn(serverBin, ['--listen', '127.0.0.1:0', '--content-root', contentRoot, '--web-root', webRoot,
  '--data-dir', dataDir], { stdio: ['ignore', 'pipe', 'inherit'] });
const port = await new Promise((resolve, reject) => {
  let text = '';
  server.stdout.on('data', (d) => {
    text += d;
    const m = /listening on [^:]+:(\d+)/.exec(text);
    if (m) resolve(Number(m[1]));
  });
  server.on('exit', (code) => reject(new Error(`nightmark-server ended (${code})`)));
  setTimeout(() => reject(new Error('nightmark-server did not start')), 20000);
});

const errors = [];
const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
let failed = false;
try {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
  });
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    else console.log(`page: ${m.text()}`);
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`); });
  const t0 = Date.now();
  const url = `http://127.0.0.1:${port}/`;
  await page.goto(url);
  await page.waitForFunction('window.nmFirstFrame !== undefined', { timeout: 30000 });
  const firstFrame = Date.now() - t0;
  console.log(`first frame after ${firstFrame} ms`);

  const top = () => page.evaluate(() => Module.ccall('nm_web_top_layer', 'string', [], []));
  const untilTop = async (name, seconds) => {
    try {
      await page.waitForFunction((n) => Module.ccall('nm_web_top_layer', 'string', [], []) === n,
        { timeout: seconds * 1000, polling: 100 }, name);
    } catch (e) {
      throw new Error(`${name} did not come up within ${seconds} s (top: ${await top()})`);
    }
  };
  // A real touch where the node's collider is, mapped from canvas pixels to the page.
  const tap = async (nodePath) => {
    const at = await page.evaluate((p) => {
      const s = Module.ccall('nm_web_tap_point', 'string', ['string'], [p]);
      if (!s) return null;
      const [x, y] = s.split(' ').map(Number);
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { x: r.left + x * r.width / c.width, y: r.top + y * r.height / c.height };
    }, nodePath);
    if (!at) throw new Error(`no active node ${nodePath} (top: ${await top()})`);
    await page.touchscreen.tap(at.x, at.y);
  };
  const frames = (n) => page.evaluate((k) => new Promise((done) => {
    const step = () => (k-- <= 0 ? done() : requestAnimationFrame(step));
    step();
  }), n);
  const shots = [];
  const shot = async (name) => {
    await frames(3);
    const file = path.join(outDir, `${name}.png`);
    const png = await page.screenshot({ encoding: 'base64' });
    fs.writeFileSync(file, Buffer.from(png, 'base64'));
    shots.push({ name, png });
  };
  // The canvas alone, as the desktop client's screenshot shows the window.
  const canvasShots = {};
  const canvasShot = async (name) => {
    const clip = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    canvasShots[name] = await page.screenshot({ encoding: 'base64', clip });
  };
  // The mean frame time over 60 frames, at the phone's full pixel ratio.
  const frameTime = () => page.evaluate(() => new Promise((done) => {
    let n = 0, t0 = 0;
    const step = (t) => {
      if (n++ === 0) t0 = t;
      if (n <= 60) requestAnimationFrame(step);
      else done((t - t0) / 60);
    };
    requestAnimationFrame(step);
  }));
  const progressOf = (p) => page.evaluate((n) => Module.ccall('nm_web_progress', 'string', ['string'], [n]), p);
  const focused = () => page.evaluate(() => Module.ccall('nm_web_has_focus', 'number', [], []));
  // What a phone does to a page going to the background and back.
  const setVisible = (visible) => page.evaluate((v) => {
    Object.defineProperty(document, 'visibilityState', { value: v ? 'visible' : 'hidden', configurable: true });
    Object.defineProperty(document, 'hidden', { value: !v, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, visible);

  await untilTop('UIBasePopup', 20);
  await shot('download-question');
  await canvasShot('download-question');
  // The download's progress bar, read on every frame while it runs.
  await page.evaluate(() => {
    window.nmBar = [];
    const step = () => {
      const v = Module.ccall('nm_web_progress', 'string', ['string'], ['UIValidClient/Root/Progress/Bar']);
      if (v !== '') window.nmBar.push(Number(v));
      if (Module.ccall('nm_web_top_layer', 'string', [], []) !== 'UISocialDialog') requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  });
  // Loopback brings each package within a frame: at a phone's 12 MB/s the bar has time to fill.
  await page.emulateNetworkConditions({ download: 12e6, upload: 12e6, latency: 0 });
  await tap('UIBasePopup/Root/YesNo/BtnYes');
  await untilTop('UISocialDialog', 30);
  await page.emulateNetworkConditions(null);
  const bar = await page.evaluate(() => window.nmBar);
  const moving = bar.filter((v) => v > 0 && v < 1).length;
  console.log(`download progress bar: ${bar.length} frames shown, ${moving} part-filled, last ${bar.at(-1)}`);
  if (bar.length === 0 || moving === 0 || bar.some((v) => !(v >= 0 && v <= 1))) {
    console.error(`the download did not show a filling progress bar: ${JSON.stringify(bar.slice(0, 40))}`);
    failed = true;
  }
  if (await progressOf('UIValidClient/Root/Progress/Bar') !== '') { console.error('the progress bar stayed up'); failed = true; }
  await shot('downloaded-sign-in');
  await tap('UISocialDialog/Root/BtnCancel');
  await untilTop('UITitle', 10);
  await frames(30);
  await shot('title');
  await canvasShot('title');
  // The browser's back gesture is the back key: on the title it asks whether to quit.
  await page.evaluate(() => history.back());
  await untilTop('UIBasePopup', 5);
  await shot('back-asks-to-quit');
  await tap('UIBasePopup/Root/YesNo/BtnNo');
  await untilTop('UITitle', 5);
  await tap('UITitle/Root/Buttons/BtnGuest');
  await untilTop('UIBasePopup', 5);
  await tap('UIBasePopup/Root/YesNo/BtnYes');
  await untilTop('UICaution', 30);
  await shot('caution');
  await untilTop('UIEntryPopup', 30);
  // The prologue, read on by touching the text.
  await new Promise((r) => setTimeout(r, 4000));
  await shot('prologue-start');
  const size = await page.evaluate(() => `${document.getElementById('canvas').width} x ${document.getElementById('canvas').height}`);
  console.log(`prologue frames: ${(await frameTime()).toFixed(1)} ms each on a ${size} canvas`);
  for (let i = 0; i < 4; ++i) {
    await page.touchscreen.tap(195, 650);
    await frames(30);
  }
  await shot('prologue');
  if (shots.at(-1).png === shots.at(-2).png) { console.error('the prologue did not move on under the taps'); failed = true; }
  // Hidden, the page is the desktop window losing its focus: the lines read so far and the place
  // in the story are saved at once (into IndexedDB); shown again, the story goes on.
  const syncsBefore = await page.evaluate(() => Module.nmSyncState.done);
  await setVisible(false);
  if (await focused() !== 0) { console.error('the hidden page kept the focus'); failed = true; }
  try {
    await page.waitForFunction((n) => Module.nmSyncState.done > n && !Module.nmSyncState.busy, { timeout: 10000 }, syncsBefore);
  } catch (e) {
    console.error('hiding the page saved nothing'); failed = true;
  }
  await setVisible(true);
  if (await focused() !== 1) { console.error('the page shown again did not get the focus back'); failed = true; }
  await page.touchscreen.tap(195, 650);
  await frames(30);
  await shot('prologue-after-hide');
  if (shots.at(-1).png === shots.at(-2).png) { console.error('the prologue did not go on after the page came back'); failed = true; }
  await tap('UIScriptOption/Root/BtnExit');
  await untilTop('UIBasePopup', 5);
  await tap('UIBasePopup/Root/YesNo/BtnYes');
  const leftAt = Date.now();
  await untilTop('UILobby', 15);
  await shot('lobby');
  console.log(`lobby ${Date.now() - leftAt} ms after leaving the prologue`);
  console.log(`lobby frames: ${(await frameTime()).toFixed(1)} ms each`);

  // Everything written is in IndexedDB before the reload.
  await page.waitForFunction('!Module.nmSyncState.busy', { timeout: 10000 });
  const reloadAt = Date.now();
  await page.reload();
  await page.waitForFunction('window.nmFirstFrame !== undefined', { timeout: 30000 });
  await untilTop('UILobby', 30);
  console.log(`second visit: lobby ${Date.now() - reloadAt} ms after the reload`);
  await shot('second-start');

  // Non-blank: each screenshot holds a fair number of colours.
  for (const { name, png } of shots) {
    const colours = await page.evaluate(async (data) => {
      const img = new Image();
      img.src = `data:image/png;base64,${data}`;
      await img.decode();
      const copy = document.createElement('canvas');
      copy.width = 195; copy.height = 422;
      const g = copy.getContext('2d');
      g.drawImage(img, 0, 0, 195, 422);
      const d = g.getImageData(0, 0, 195, 422).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    }, png);
    console.log(`${name}: ${colours} colours`);
    if (colours < 16) { console.error(`${name} is blank`); failed = true; }
  }

  // The same screens as the desktop client's: both pictures cut down to 45 x 80, where the
  // renderers' small differences (filtering, text hinting, the canvas size) average out, and
  // compared pixel by pixel (mean difference per channel, 0..255).
  if (desktopShots) {
    const differ = (a, b) => page.evaluate(async (x, y) => {
      const small = async (data) => {
        const img = new Image();
        img.src = `data:image/png;base64,${data}`;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = 45; c.height = 80;
        const g = c.getContext('2d');
        g.imageSmoothingQuality = 'high';
        g.drawImage(img, 0, 0, 45, 80);
        return g.getImageData(0, 0, 45, 80).data;
      };
      const [p, q] = [await small(x), await small(y)];
      let sum = 0, count = 0;
      for (let i = 0; i < p.length; i += 4)
        for (let k = 0; k < 3; ++k) { sum += Math.abs(p[i + k] - q[i + k]); ++count; }
      return sum / count;
    }, a, b);
    const desktop = (name) => {
      const file = path.join(desktopShots, `${name}.png`);
      return fs.existsSync(file) ? fs.readFileSync(file).toString('base64') : null;
    };
    const kMAX_DIFF = 8;
    for (const name of Object.keys(canvasShots)) {
      const theirs = desktop(name);
      if (!theirs) { console.error(`no desktop screenshot ${name}.png in ${desktopShots}`); failed = true; continue; }
      const diff = await differ(canvasShots[name], theirs);
      console.log(`${name}: differs from the desktop's by ${diff.toFixed(1)} per channel`);
      if (diff > kMAX_DIFF) { console.error(`${name} does not look like the desktop client's`); failed = true; }
    }
    // The comparison tells screens apart: the title is not the desktop's caution screen.
    const caution = desktop('caution');
    const other = caution ? await differ(canvasShots.title, caution) : 0;
    console.log(`title against the desktop's caution screen: ${other.toFixed(1)} per channel`);
    if (other <= kMAX_DIFF) { console.error('the screen comparison does not tell the title from the caution screen'); failed = true; }
  }
} finally {
  await browser.close();
  server.kill('SIGTERM');
  fs.rmSync(dataDir, { recursive: true, force: true });
}
if (errors.length) { console.error(`console errors:\n${errors.join('\n')}`); failed = true; }
process.exit(failed ? 1 : 0);
