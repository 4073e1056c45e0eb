// Runs a page with the manual's injected search script in jsdom: loads it with the first fragment, then
// moves to each further fragment, and prints what the page holds after each step as one JSON array.
//   node search_check.js PAGE FRAGMENTS_JSON
// Exit status 3 when jsdom cannot be found.
'use strict';
const fs = require('fs');
const url = require('url');

// Debian keeps its Node modules in /usr/share/nodejs: the caller puts it on NODE_PATH.
let JSDOM;
try {
  ({ JSDOM } = require('jsdom'));
} catch (error) {
  console.error('jsdom is not installed (Debian package node-jsdom)');
  process.exit(3);
}

const [pagePath, fragmentsPath] = process.argv.slice(2);
const html = fs.readFileSync(pagePath, 'utf8');
const fragments = JSON.parse(fs.readFileSync(fragmentsPath, 'utf8'));
const base = url.pathToFileURL(pagePath).href;

const dom = new JSDOM(html, { url: base + fragments[0], runScripts: 'dangerously' });
const { window } = dom;
const errors = [];
window.addEventListener('error', (event) => errors.push(String(event.message)));
window.alert = () => errors.push('alert');

function snapshot() {
  const document = window.document;
  const root = document.querySelector('.docs-content');
  const marks = Array.from(document.querySelectorAll('mark'));
  return {
    inside: marks.filter((mark) => root.contains(mark)).map((mark) => mark.textContent),
    outside: marks.filter((mark) => !root.contains(mark)).length,
    images: document.querySelectorAll('img').length,
    text: root.textContent,
    published: typeof window.juceSearchManual,
    errors: errors.slice(),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 30));

(async () => {
  const results = [];
  await settle();
  results.push(snapshot());
  for (const fragment of fragments.slice(1)) {
    window.location.hash = fragment;
    await settle();
    results.push(snapshot());
  }
  process.stdout.write(JSON.stringify(results));
  window.close();
})();
