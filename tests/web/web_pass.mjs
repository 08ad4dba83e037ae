// The web pass: drives Debian's Chromium (headless, WebGL 2 on its software rasteriser) through
// the show's page as a viewer would, and compares what the page makes with the Linux build's.
//
// Usage: node web_pass.mjs PAGE_URL TEST_URL REFERENCE_DIR
//   PAGE_URL       where build-web/page/ (the show's page) is served
//   TEST_URL       where build-web/test/ (the test-only frame page) is served
//   REFERENCE_DIR  frame-<time>.png from `intro_capture --frame <time> --size 160x120 --fps 30`
//                  for each time in FRAME_TIMES, and song.wav from intro_song
// Prints one line per check and the figures it measured, then "N passed, N failed".
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { readPng, readFloatWav } from './media.mjs';

const [url, testUrl, referenceDir] = process.argv.slice(2);
if (!url || !testUrl || !referenceDir) {
  console.error('usage: node web_pass.mjs PAGE_URL TEST_URL REFERENCE_DIR');
  process.exit(2);
}

// A ray-marched world (12.5 s), the dog walking (28 s), the water under the sky with its text
// card (170 s): three scenes of different kinds, as the Windows pass compares them.
const FRAME_TIMES = ['12.5', '28', '170'];
const FRAME_SIZE = '160x120';
const FRAME_FPS = 30;
const FRAME_STEP = 8;        // levels of 255 a channel may differ by
const FRAME_SHARE = 0.99;    // of the pixels that must be within FRAME_STEP
const SONG_SNR_DB = 90;      // the page's song against intro_song's, when not identical
const LONG = 240000;         // ms: loading the show on a software rasteriser

const chromeFlags = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // WebGL 2 without a GPU: ANGLE on SwiftShader.
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--window-size=1024,768',
];

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}
function figure(text) { console.log(`     ${text}`); }

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vantor-web-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: chromeFlags,
  protocolTimeout: LONG,
});

// Every page's console errors and uncaught exceptions, which the pass forbids.
const consoleErrors = [];
async function openPage(address) {
  const page = await browser.newPage();
  page.setDefaultTimeout(LONG);
  const lines = [];
  page.on('console', (message) => {
    lines.push(message.text());
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  await page.goto(address);
  return { page, lines };
}

try {
  await showSession();
  await framesMatch();
} catch (error) {
  check('the pass ran to its end', false, String(error && error.stack || error));
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
check('no error in the browser console', consoleErrors.length === 0, consoleErrors.join(' | '));
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);

// --- Frames at fixed show times against intro_capture's ----------------------------------------
async function framesMatch() {
  const start = Date.now();
  const { page } = await openPage(
    `${testUrl}frame.html?times=${FRAME_TIMES.join(',')}&size=${FRAME_SIZE}&fps=${FRAME_FPS}`);
  await page.waitForFunction(() => window.frameExit !== null, { polling: 250 });
  const exit = await page.evaluate(() => window.frameExit);
  check('the test page renders frames at fixed times', exit === 0, `exit code ${exit}`);
  figure(`frames page: ${((Date.now() - start) / 1000).toFixed(1)} s from load to the last frame`);
  for (const time of FRAME_TIMES) {
    const result = await page.evaluate((t) => window.frameResults[t], time);
    const reference = readPng(path.join(referenceDir, `frame-${time}.png`));
    if (!result) {
      check(`frame at ${time} s matches intro_capture's`, false, 'no frame');
      continue;
    }
    const rgba = Buffer.from(result.rgba, 'base64');
    const sameSize = result.width === reference.width && result.height === reference.height;
    let within = 0;
    let largest = 0;
    const pixels = reference.width * reference.height;
    for (let i = 0; sameSize && i < pixels; ++i) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        worst = Math.max(worst, Math.abs(rgba[4 * i + c] - reference.rgb[3 * i + c]));
      }
      if (worst <= FRAME_STEP) ++within;
      largest = Math.max(largest, worst);
    }
    const share = sameSize ? within / pixels : 0;
    check(`frame at ${time} s matches intro_capture's`, share >= FRAME_SHARE,
      `${(100 * share).toFixed(2)} % of pixels within ${FRAME_STEP}/255, largest difference ` +
      `${largest}/255`);
  }
  await page.close();
}

// --- The show as a viewer sees it ----------------------------------------------------------------
async function showSession() {
  const { page, lines } = await openPage(`${url}?timing=1`);
  await page.waitForSelector('.dialog');
  const setup = await page.evaluate(() => ({
    title: document.querySelector('.dialog-title').textContent,
    choices: [...document.querySelectorAll('.dialog input[type=radio]')].map(
      (input) => input.parentElement.textContent + (input.checked ? '*' : '')),
    fullScreen: document.querySelector('.dialog input[type=checkbox]').checked,
    focused: document.activeElement && document.activeElement.textContent,
  }));
  check('the page opens on the setup screen',
    setup.title === 'Intro Runner' && setup.fullScreen && setup.focused === 'Run' &&
    setup.choices.join(',') ===
      '400x300,800x600,1024x768*,1280x1024,1600x1200,1920x1080,Fit the window',
    JSON.stringify(setup));

  // The smallest size keeps the software rasteriser's frames short; Fullscreen stays checked.
  await clickLabel(page, '400x300');
  const runAt = await page.evaluate(() => performance.now());
  await clickButton(page, 'Run');
  const firstWorld = await waitForLine(page, lines, /^\[timing\] first-world mono_ms=([\d.]+)/);
  figure(`Run to the first world frame: ${((firstWorld - runAt) / 1000).toFixed(2)} s`);
  const shown = await page.evaluate(() => ({
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    fullScreen: !!document.fullscreenElement,
    title: document.title,
  }));
  check('Run shows the show in the chosen size', shown.canvas.join('x') === '400x300' &&
    shown.title === 'Vantor Intro V', JSON.stringify(shown));
  check('the show is moving', await moving(page));
  const sound = await page.evaluate(() => Module.webAudioState());
  check('the song is scheduled on the audio clock', sound.state === 'running' &&
    sound.scheduled > 0, JSON.stringify(sound));

  // (The checkerboard render scale alternates its pixels every frame, paused or not: the title
  // and the timing marks tell the pause.)
  await page.keyboard.press('Space');
  await sleep(300);
  check('Space pauses the pictures', (await page.title()) === 'pause', await page.title());
  await page.keyboard.press('Space');
  await sleep(300);
  check('Space again resumes them', (await page.title()) === 'Vantor Intro 5' &&
    await moving(page), await page.title());

  const beforeR = lines.length;
  await page.keyboard.press('KeyR');
  await sleep(1000);
  const scenesAfterR = lines.slice(beforeR).map((line) => /^\[timing\] frame scene=(\d+)/.exec(line))
    .filter(Boolean).map((match) => Number(match[1]));
  check('R restarts the scenes', scenesAfterR.length > 0 && scenesAfterR.includes(0) &&
    Math.max(...scenesAfterR.slice(0, 1)) <= 1, `scenes after R: ${scenesAfterR.slice(0, 5)}`);

  await songMatches(page);
  reportFrameRates(lines);

  const fullScreenBefore = await page.evaluate(() => !!document.fullscreenElement);
  await page.keyboard.press('Escape');
  await sleep(500);
  if (fullScreenBefore) {
    const state = await page.evaluate(() => ({
      fullScreen: !!document.fullscreenElement, ended: !document.getElementById('notice').hidden }));
    check('Escape in full screen leaves full screen first', !state.fullScreen && !state.ended,
      JSON.stringify(state));
    await page.keyboard.press('Escape');
  }
  await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 10000 })
    .catch(() => {});
  const notice = await page.evaluate(() => document.getElementById('notice').textContent);
  check('Escape ends the show', /has ended/.test(notice), notice);
  await page.close();
}

async function songMatches(page) {
  const song = readFloatWav(path.join(referenceDir, 'song.wav'));
  // The frames the page has rendered so far, as bytes through base64.
  const encoded = await page.evaluate(() => {
    const frames = Module._web_audio_frames_ready();
    const bytes = new Uint8Array(Module.HEAPF32.buffer, Module._web_audio_buffer(), 8 * frames);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  const bytes = Buffer.from(encoded, 'base64');
  const samples = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  let signal = 0;
  let noise = 0;
  let identical = true;
  for (let i = 0; i < samples.length; ++i) {
    const difference = samples[i] - song[i];
    if (difference !== 0) identical = false;
    signal += song[i] * song[i];
    noise += difference * difference;
  }
  const snr = noise === 0 ? Infinity : 10 * Math.log10(signal / noise);
  const seconds = samples.length / 2 / 44100;
  check('the song rendered in the page matches intro_song\'s', samples.length > 0 &&
    (identical || snr >= SONG_SNR_DB),
    `${seconds.toFixed(1)} s compared: ${identical ? 'identical' : `SNR ${snr.toFixed(1)} dB`}`);
}

// Frames per second of each scene the session showed, from the show's own frame marks.
function reportFrameRates(lines) {
  const scenes = new Map();
  for (const line of lines) {
    const match =
      /^\[timing\] frame scene=(\d+) variant=(\S*) scale=([\d.]+) show_s=[\d.]+ mono_ms=([\d.]+)/
        .exec(line);
    if (!match) continue;
    const key = match[1];
    const entry = scenes.get(key) || { variant: match[2], frames: 0, first: 0, last: 0, scale: 0 };
    if (entry.frames === 0) entry.first = Number(match[4]);
    entry.last = Number(match[4]);
    entry.scale = Number(match[3]);
    entry.frames += 1;
    scenes.set(key, entry);
  }
  for (const [scene, entry] of scenes) {
    const seconds = (entry.last - entry.first) / 1000;
    if (entry.frames < 2 || seconds <= 0) continue;
    figure(`scene ${scene} (variant ${entry.variant}): ${((entry.frames - 1) / seconds).toFixed(1)} ` +
      `fps over ${seconds.toFixed(1)} s, render scale ${entry.scale}`);
  }
}

// --- Helpers -------------------------------------------------------------------------------------
function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

async function clickLabel(page, text) {
  const labels = await page.$$('.dialog label');
  for (const label of labels) {
    if ((await label.evaluate((element) => element.textContent)) === text) {
      await label.click();
      return;
    }
  }
  throw new Error(`no control labelled ${text}`);
}

async function clickButton(page, text) {
  const buttons = await page.$$('.dialog button');
  for (const button of buttons) {
    if ((await button.evaluate((element) => element.textContent)) === text) {
      await button.click();
      return;
    }
  }
  throw new Error(`no button ${text}`);
}

// Waits for a console line of the page; gives up when the program ended (its notice shows).
async function waitForLine(page, lines, pattern) {
  const deadline = Date.now() + LONG;
  for (;;) {
    for (const line of lines) {
      const match = pattern.exec(line);
      if (match) return Number(match[1]);
    }
    const notice = await page.evaluate(() => !document.getElementById('notice').hidden &&
      document.getElementById('notice').textContent);
    if (notice) throw new Error(`the show ended: ${notice}`);
    if (Date.now() > deadline) throw new Error(`no console line like ${pattern}`);
    await sleep(100);
  }
}

// Whether the canvas's picture changes within a second.
async function moving(page) {
  const canvas = await page.$('#canvas');
  const first = await canvas.screenshot();
  for (let i = 0; i < 10; ++i) {
    await sleep(100);
    if (!first.equals(await canvas.screenshot())) return true;
  }
  return false;
}
