// Opens the web client in headless Chromium as a phone and checks that it draws.
//   node smoke.mjs SERVER_BINARY CONTENT_ROOT WEB_ROOT OUT_DIR
// Starts its own nightmark-server on a free loopback port, so the page and the game share one
// origin. Fails on any console error, a page error, or a blank screen.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [serverBin, contentRoot, webRoot, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node smoke.mjs SERVER_BINARY CONTENT_ROOT WEB_ROOT OUT_DIR');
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
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction('window.nmFirstFrame !== undefined', { timeout: 30000 });
  console.log(`first frame after ${Date.now() - t0} ms`);
  await new Promise((r) => setTimeout(r, 3000));
  const shot = path.join(outDir, 'first-start.png');
  const png = await page.screenshot({ path: shot, encoding: 'base64' });
  // Non-blank: the screenshot holds a fair number of colours (read back through an image, as
  // WebGL's own buffer may be cleared after each frame).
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
  console.log(`${colours} colours on the canvas; screenshot ${shot}`);
  if (colours < 16) { console.error('the canvas is blank'); failed = true; }
} finally {
  await browser.close();
  server.kill('SIGTERM');
  fs.rmSync(dataDir, { recursive: true, force: true });
}
if (errors.length) { console.error(`console errors:\n${errors.join('\n')}`); failed = true; }
process.exit(failed ? 1 : 0);
