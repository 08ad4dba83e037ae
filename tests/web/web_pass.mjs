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
// The two screens a visitor brings: a desktop window and a portrait phone (touch, 3 pixels per
// CSS pixel).
const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Over the first minute of show: no stop of the sound at all, and no frame gap a viewer reads as
// a freeze. (The aim is under 400 ms; the limit leaves room for a machine busy with other work.)
const MEASURED_SHOW_SECONDS = 60;
// The show's mark of each frame: scene, variant, render scale, show time, steady clock.
const FRAME_MARK =
  /^\[timing\] frame scene=(\d+) variant=(\S*) scale=([\d.]+) show_s=([\d.]+) mono_ms=([\d.]+)/;
const LONGEST_GAP_MS = 2000;

const chromeFlags = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // WebGL 2 without a GPU: ANGLE on SwiftShader.
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--window-size=1280,800',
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
async function openPage(address, viewport = DESKTOP) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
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
  await phoneSession();
  await showSession();
  await linkToAMoment();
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

// --- The page's layout --------------------------------------------------------------------------
// Nothing outside the viewport or scrolling sideways, every control a finger can hit, the
// setup's dialog centred; a screenshot of each screen for whoever reads the pass.
async function layoutHolds(page, name, screen) {
  await page.screenshot({ path: path.join(referenceDir, `${name}.png`) });
  const layout = await page.evaluate(() => {
    const visible = (element) => {
      const box = element.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden';
    };
    const all = [...document.querySelectorAll('body *')].filter(visible);
    const outside = all.filter((element) => {
      const box = element.getBoundingClientRect();
      return box.left < -0.5 || box.right > innerWidth + 0.5;
    }).map((element) => `${element.tagName}#${element.id}.${element.className}`);
    const small = all.filter((element) => element.matches('button, label.control, summary, a'))
      .filter((element) => element.getBoundingClientRect().height < 44)
      .map((element) => element.textContent.trim());
    const dialog = document.querySelector('.dialog');
    const box = dialog && visible(dialog) ? dialog.getBoundingClientRect() : null;
    return { scrollWidth: document.documentElement.scrollWidth, width: innerWidth, outside, small,
      offCentre: box ? Math.abs(box.left - (innerWidth - box.right)) : 0 };
  });
  check(`${name}: fits the ${screen} without sideways scrolling, controls of 44 px`,
    layout.scrollWidth <= layout.width && layout.outside.length === 0 &&
      layout.small.length === 0 && layout.offCentre <= 2,
    JSON.stringify(layout));
}

// The phone: the setup fits, and the show takes the whole portrait screen; Leave, a touch
// control, ends it on a page that fits too.
async function phoneSession() {
  const { page } = await openPage(url, PHONE);
  await page.waitForSelector('.dialog');
  await layoutHolds(page, 'phone-setup', 'phone');
  await clickButton(page, 'Run');
  await page.waitForFunction(() => !document.getElementById('stage').hidden);
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { buffer: [canvas.width, canvas.height], box: [box.width, box.height],
      view: [innerWidth, innerHeight] };
  });
  check('on a phone the show fills the portrait screen',
    shown.box[0] === shown.view[0] && shown.box[1] === shown.view[1] &&
      shown.buffer[0] === 3 * shown.view[0] && shown.buffer[1] === 3 * shown.view[1],
    JSON.stringify(shown));
  await page.tap('#stage');
  await page.tap('#leave');
  await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: LONG });
  await endPage(page, 'phone-left', 'phone', /^You left the show$/, 'Watch again');
  await page.close();
}

// The page that says how the show ended: its title and the one button, laid out like the rest;
// the button leads back to the setup.
async function endPage(page, name, screen, title, button) {
  const stage = await page.evaluate(() => !document.getElementById('stage').hidden);
  check(`${name}: the show's stage is gone`, !stage);
  await endPageShown(page, name, screen, title, button);
}

async function endPageShown(page, name, screen, title, button) {
  const shown = await page.evaluate(() => ({
    title: document.getElementById('notice-title').textContent,
    text: document.getElementById('notice-text').textContent,
    button: document.getElementById('again').hidden ? '' : document.getElementById('again').textContent,
  }));
  check(`${name}: the page says what happened`, title.test(shown.title) &&
    shown.button === button, JSON.stringify(shown));
  await layoutHolds(page, name, screen);
}

// --- The show as a viewer sees it ----------------------------------------------------------------
async function showSession() {
  const { page, lines } = await openPage(`${url}?timing=1`);
  await page.waitForSelector('.dialog');
  await layoutHolds(page, 'desktop-setup', 'desktop');
  const setup = await page.evaluate(() => ({
    title: document.querySelector('.dialog-title').textContent,
    choices: [...document.querySelectorAll('.dialog input[type=radio]')].map(
      (input) => input.parentElement.textContent + (input.checked ? '*' : '')),
    fullScreen: document.querySelector('.dialog input[type=checkbox]').checked,
    focused: document.activeElement && document.activeElement.textContent,
    download: /Download (\d+\.\d) MB/.exec(document.body.textContent),
  }));
  check('the page opens on the setup screen, the page\'s own size chosen',
    setup.title === 'Intro Runner' && setup.fullScreen && setup.focused === 'Run' &&
    setup.choices.join(',') ===
      '400x300,800x600,1024x768,1280x1024,1600x1200,1920x1080,Fit the window*' &&
    setup.download !== null && Number(setup.download[1]) <= 1.0,
    JSON.stringify(setup));

  // The page's size, 1280 x 800, in the page (full screen comes later, from the controls).
  await clickLabel(page, 'Fullscreen');
  const runAt = await page.evaluate(() => performance.now());
  await clickButton(page, 'Run');
  const loadingWords = await page.waitForFunction(() => {
    const words = document.getElementById('loading-words');
    return !document.getElementById('loading').hidden && / \d+ %$/.test(words.textContent) &&
      words.textContent;
  }, { timeout: LONG }).then((handle) => handle.jsonValue(), () => null);
  check('the loading bar has words and a percentage', loadingWords !== null, loadingWords);
  const firstWorld = await waitForLine(page, lines, /^\[timing\] first-world mono_ms=([\d.]+)/);
  figure(`Run to the first world frame: ${((firstWorld - runAt) / 1000).toFixed(2)} s`);
  const shown = await page.evaluate(() => ({
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    fullScreen: !!document.fullscreenElement,
    title: document.title,
  }));
  check('Run shows the show at the page\'s size', shown.canvas.join('x') === '1280x800' &&
    !shown.fullScreen && shown.title === 'Vantor Intro V', JSON.stringify(shown));
  check('the show is moving', await moving(page));
  const sound = await page.evaluate(() => Module.webAudioState());
  check('the song is scheduled on the audio clock', sound.state === 'running' &&
    sound.scheduled > 0, JSON.stringify(sound));

  await firstMinute(page, lines);
  await pageControls(page, lines);
  await timelineMoves(page, lines);
  await followsResize(page);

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
  // (A frame or two already under way may still show the scene before.)
  check('R restarts the scenes', scenesAfterR.includes(0) &&
    scenesAfterR[scenesAfterR.length - 1] <= 1, `scenes after R: ${scenesAfterR.slice(0, 5)}`);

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
  await endPage(page, 'desktop-left', 'desktop', /^You left the show$/, 'Watch again');
  const leftAt = await page.evaluate(() => document.getElementById('notice-text').textContent);
  check('the page says when the show was left', /^You left at \d+:\d\d of 4:20\.$/.test(leftAt),
    leftAt);
  await page.close();

  // Close in the setup: a page that says so, and its button back to the setup.
  const closing = await openPage(url);
  await closing.page.waitForSelector('.dialog');
  await clickButton(closing.page, 'Close');
  await closing.page.waitForFunction(() => !document.getElementById('notice').hidden);
  await endPage(closing.page, 'desktop-closed', 'desktop', /^Closed$/, 'Back to the setup');
  await Promise.all([closing.page.waitForNavigation(), closing.page.click('#again')]);
  check('its button leads back to the setup', await closing.page.waitForSelector('.dialog')
    .then(() => true, () => false));
  await closing.page.close();
}

// The first minute of show: the gaps between frames after the loading bar's last, and the
// times the sound ran dry.
async function firstMinute(page, lines) {
  const frames = () => lines.map((line) => FRAME_MARK.exec(line)).filter(Boolean)
    .map((match) => ({ scene: Number(match[1]), show: Number(match[4]), ms: Number(match[5]) }));
  const deadline = Date.now() + LONG;
  while (!frames().some((frame) => frame.show >= MEASURED_SHOW_SECONDS) && Date.now() < deadline) {
    await sleep(500);
  }
  const sound = await page.evaluate(() => Module.webAudioState());
  const shown = frames().filter((frame) => frame.show <= MEASURED_SHOW_SECONDS);
  const firstWorld = shown.findIndex((frame) => frame.scene > 0);
  let longest = { ms: 0, at: 0 };
  for (let i = Math.max(1, firstWorld + 1); firstWorld >= 0 && i < shown.length; ++i) {
    const gap = shown[i].ms - shown[i - 1].ms;
    if (gap > longest.ms) longest = { ms: gap, at: shown[i - 1].show };
  }
  figure(`first ${MEASURED_SHOW_SECONDS} s of show: longest frame gap ${longest.ms.toFixed(0)} ms ` +
    `(at ${longest.at.toFixed(1)} s), ${sound.underruns} stops of the sound`);
  check(`no freeze in the first ${MEASURED_SHOW_SECONDS} s of show`,
    firstWorld >= 0 && shown[shown.length - 1].show >= MEASURED_SHOW_SECONDS - 1 &&
      longest.ms <= LONGEST_GAP_MS, `longest gap ${longest.ms.toFixed(0)} ms`);
  check(`the sound never ran dry in the first ${MEASURED_SHOW_SECONDS} s`, sound.underruns === 0,
    JSON.stringify(sound));
}

// The last frame's show time and the heard song's, in seconds, a moment after a move.
async function whereAfter(page, lines, ms) {
  await sleep(ms);
  const sound = await page.evaluate(() => Module.webAudioState());
  const heard = sound.heard / sound.rate;
  const marks = lines.map((line) => FRAME_MARK.exec(line)).filter(Boolean);
  return { heard, pictures: Number(marks[marks.length - 1][4]) };
}

// The timeline and restart move the pictures and the music together.
async function timelineMoves(page, lines) {
  await page.mouse.move(350, 350);
  await page.evaluate(() => {
    const timeline = document.getElementById('timeline');
    timeline.value = '20';
    timeline.dispatchEvent(new Event('input'));
    timeline.dispatchEvent(new Event('change'));
  });
  const moved = await whereAfter(page, lines, 1500);
  check('the timeline moves pictures and music to the moment', moved.heard >= 20 &&
    moved.heard < 23 && moved.pictures >= 20 && moved.pictures < 23, JSON.stringify(moved));
  await page.mouse.move(360, 360);
  await page.click('#restart');
  const restarted = await whereAfter(page, lines, 1500);
  check('restart takes both back to the start', restarted.heard < 3 && restarted.pictures < 3,
    JSON.stringify(restarted));
}

// A link to a moment: the show opens there after Run, pictures and music; where the song is not
// made yet, the page says that it waits for it. Near the end, the song then plays out, and the
// page says that this was all, over the last picture.
async function linkToAMoment() {
  const { page, lines } = await openPage(`${url}?t=256&timing=1`);
  await page.waitForSelector('.dialog');
  await clickLabel(page, 'Fullscreen');
  const runAt = Date.now();
  await clickButton(page, 'Run');
  const words = await page.waitForFunction(() => {
    const words = document.getElementById('loading-words').textContent;
    return !document.getElementById('loading').hidden && /still being made/.test(words) && words;
  }, { timeout: LONG }).then((handle) => handle.jsonValue(), () => null);
  check('a moment the song has not reached yet: the page says it waits', words !== null, words);
  const where = await whereAfter(page, lines, 1000);
  check('?t=256 opens the show at 256 s, pictures and music', where.heard === 256 &&
    where.pictures >= 255.9 && where.pictures < 257, JSON.stringify(where));

  const over = await page.waitForFunction(() => !document.getElementById('notice').hidden,
    { timeout: LONG }).then(() => true, () => false);
  figure(`song made to its end and played out ${((Date.now() - runAt) / 1000).toFixed(1)} s ` +
    'after Run');
  check('the song\'s end: the page says so over the last picture', over &&
    await page.evaluate(() => !document.getElementById('stage').hidden));
  if (over) await endPageShown(page, 'song-over', 'desktop', /^The show is over$/, 'Watch again');
  await page.close();
}

// The player's controls: shown by a mouse move, gone again while the show plays; pause holds
// the pictures and the music together and play lets both go on; mute silences the music alone.
async function pageControls(page, lines) {
  const controlsShown = () => page.evaluate(() => {
    const bar = document.getElementById('controls');
    return !bar.hidden && !bar.classList.contains('idle');
  });
  await page.mouse.move(10, 10);
  await page.mouse.move(200, 200);
  const shownOnMove = await controlsShown();
  await sleep(3500);
  const hiddenAfter = !(await controlsShown());
  check('the controls come with a mouse move and go while the show plays',
    shownOnMove && hiddenAfter);

  const showTimes = async (ms) => {
    const from = lines.length;
    const heardBefore = (await page.evaluate(() => Module.webAudioState())).heard;
    await sleep(ms);
    const heardAfter = (await page.evaluate(() => Module.webAudioState())).heard;
    const times = lines.slice(from).map((line) => FRAME_MARK.exec(line)).filter(Boolean)
      .map((match) => Number(match[4]));
    const rate = (await page.evaluate(() => Module.webAudioState())).rate;
    return { heard: (heardAfter - heardBefore) / rate, frames: times.length,
      pictures: times.length > 1 ? times[times.length - 1] - times[0] : 0 };
  };
  await page.mouse.move(300, 300);
  await page.click('#play');
  await sleep(300);
  const paused = await showTimes(1500);
  check('pause holds the pictures and the music', paused.frames > 0 && paused.heard === 0 &&
    paused.pictures === 0, JSON.stringify(paused));
  await page.mouse.move(310, 310);
  await page.click('#play');
  await sleep(300);
  const playing = await showTimes(1500);
  check('play lets both go on', playing.heard > 0.5 && playing.pictures > 0.5,
    JSON.stringify(playing));

  await page.mouse.move(320, 320);
  await page.click('#mute');
  const muted = await page.evaluate(() => Module.webAudioState());
  await page.mouse.move(330, 330);
  await page.click('#mute');
  const unmuted = await page.evaluate(() => Module.webAudioState());
  check('mute silences the music and comes back', muted.muted && !unmuted.muted &&
    unmuted.state === 'running', JSON.stringify({ muted, unmuted }));

  await page.mouse.move(340, 340);
  await page.click('#fullscreen');
  await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 }).catch(() => {});
  check('the full-screen control takes the show to full screen',
    await page.evaluate(() => !!document.fullscreenElement));
}

async function songMatches(page) {
  const { samples: song, rate } = readFloatWav(path.join(referenceDir, 'song.wav'));
  const pageRate = await page.evaluate(() => Module.webAudioState().rate);
  check('the page plays the song at intro_song\'s frame rate', pageRate === rate,
    `page ${pageRate}, intro_song ${rate}`);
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
  const seconds = samples.length / 2 / rate;
  check('the song rendered in the page matches intro_song\'s', samples.length > 0 &&
    (identical || snr >= SONG_SNR_DB),
    `${seconds.toFixed(1)} s compared: ${identical ? 'identical' : `SNR ${snr.toFixed(1)} dB`}`);
}

// Frames per second of each scene the session showed, from the show's own frame marks.
function reportFrameRates(lines) {
  const scenes = new Map();
  for (const line of lines) {
    const match = FRAME_MARK.exec(line);
    if (!match) continue;
    const key = match[1];
    const entry = scenes.get(key) || { variant: match[2], frames: 0, first: 0, last: 0, scale: 0 };
    if (entry.frames === 0) entry.first = Number(match[5]);
    entry.last = Number(match[5]);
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

// "Fit the window": a resize of the page during the show has the show draw at the new size (the
// canvas's drawing buffer follows, the picture fills the page with nothing outside it); back at
// the first size, the same again.
async function followsResize(page) {
  for (const viewport of [{ width: 900, height: 700 }, { width: 1000, height: 420 }, DESKTOP]) {
    await page.setViewport(viewport);
    const shown = await page.waitForFunction((width, height) => {
      const canvas = document.getElementById('canvas');
      return canvas.width === width && canvas.height === height;
    }, { timeout: 10000 }, viewport.width, viewport.height).then(() => true, () => false);
    const state = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return { buffer: [canvas.width, canvas.height], box: [box.left, box.top, box.width, box.height],
        scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        view: [innerWidth, innerHeight] };
    });
    const [left, top, width, height] = state.box;
    check(`a resize to ${viewport.width}x${viewport.height} has the show drawn at that size`,
      shown && left === 0 && top === 0 && width === state.view[0] && height === state.view[1] &&
        state.scroll[0] <= state.view[0] && state.scroll[1] <= state.view[1] &&
        await moving(page), JSON.stringify(state));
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
