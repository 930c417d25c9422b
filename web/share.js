// Share: the session so far as a link to this page, the session in the
// link's fragment (#s=), which the browser never sends to any server. The
// program gives the payload (its recording from start-up and the pictures
// its Loads read); the page puts a version byte before it deflated (zlib's
// format, as paint16 --link writes it) and writes it in base64url. Opening
// such a link is web/player.js's. The page loads both when first needed
// (paint16Sharing in index.html), so that a first visit moves neither.
var Paint16Share = (function () {
  'use strict';

  const kVersion = 1;
  const kFragment = '#s=';
  // The bounds of the native program (session_link.h, link_text.h).
  const kMaxPayload = 16 << 20;
  const kMaxLinkText = 32 << 20;
  // About what a chat message takes.
  const kLongLink = 2000;

  const $ = (id) => document.getElementById(id);
  const page = () => window.paint16;

  // Why a link cannot be opened, as the page tells the user.
  class LinkError extends Error {}

  function base64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    text = text.replace(/=+$/, '');
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new LinkError('the link is damaged: its data are not base64url');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The bytes deflated in `bytes`, counted as they come: past `limit` the
  // decompression stops there.
  async function inflateBounded(bytes, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
    const chunks = [];
    let total = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        total += value.length;
        if (total > limit) {
          reader.cancel().catch(() => {});
          throw new LinkError('the link expands to more than ' + (limit >> 20) + ' MiB');
        }
        chunks.push(value);
      }
    } catch (e) {
      if (e instanceof LinkError) throw e;
      throw new LinkError('the link is damaged or cut short: its compressed data do not decompress');
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) {
      out.set(c, at);
      at += c.length;
    }
    return out;
  }

  // The link to this page that carries `payload`.
  async function linkFor(payload) {
    const packed = await deflate(payload);
    const bytes = new Uint8Array(1 + packed.length);
    bytes[0] = kVersion;
    bytes.set(packed, 1);
    return location.href.split('#')[0] + kFragment + base64url(bytes);
  }

  // True when `text` is a link of ours: one word holding "#s=".
  function isLink(text) {
    const t = text.trim();
    return t.includes(kFragment) && !/\s/.test(t);
  }

  // The payload of a link (or of a fragment alone); throws a LinkError saying why it cannot be opened.
  async function payloadOf(text) {
    text = text.trim();
    if (text.length > kMaxLinkText) throw new LinkError('the link is longer than ' + (kMaxLinkText >> 20) + ' MiB');
    const at = text.indexOf(kFragment);
    if (at < 0) throw new LinkError('this is no paint16 link: it has no "#s="');
    const packed = fromBase64url(text.slice(at + kFragment.length).split('&')[0]);
    if (packed.length === 0) throw new LinkError('the link is empty');
    if (packed[0] !== kVersion) {
      throw new LinkError('the link is of version ' + packed[0] + ', and this paint16 reads version ' + kVersion);
    }
    return inflateBounded(packed.subarray(1), kMaxPayload);
  }

  // The session so far, as the program gives it.
  async function sessionPayload() {
    try {
      FS.mkdir('/transfer');
    } catch (e) {}
    const path = '/transfer/share.link';
    const r = await page().request('link', path);
    if (!r.ok) throw new Error(r.text);
    const bytes = FS.readFile(path);
    FS.unlink(path);
    return bytes;
  }

  async function makeLink() {
    return linkFor(await sessionPayload());
  }

  function status(text) {
    $('share-status').textContent = text;
  }

  async function share() {
    let link;
    try {
      link = await makeLink();
    } catch (e) {
      status('cannot make a link: ' + e.message);
      return;
    }
    $('share-link').value = link;
    const long = link.length > kLongLink;
    $('share-file').disabled = false;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) {}
    const told = (copied ? 'The link is on the clipboard' : 'The link is in the field: copy it from there') +
      ' (' + link.length.toLocaleString('en') + ' characters).';
    status(long ? told + ' It is longer than a chat message takes (about 2,000 characters): send the session file instead, which paint16 opens as the link.' : told);
    // A phone's share sheet, where the system has one.
    if (navigator.share && window.matchMedia('(pointer: coarse)').matches && !long) {
      navigator.share({ title: 'paint16 drawing', url: link }).catch(() => {});
    }
  }

  function saveSessionFile() {
    const link = $('share-link').value;
    if (link) Paint16Transfer.save(new TextEncoder().encode(link + '\n'), 'paint16-session.link', 'text/plain');
  }

  return { share, saveSessionFile, makeLink, linkFor, payloadOf, isLink, LinkError, base64url };
})();
