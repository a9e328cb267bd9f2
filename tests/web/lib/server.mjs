// A small static file server for the browser tests: serves one directory on 127.0.0.1 at a free
// port. Every response says "no-cache", so the browser's HTTP cache may keep a copy but must ask
// again before using it; a load that works with the server gone was answered by the page's
// service worker. goOffline() closes the listener and every open connection, so from then on each
// connection is refused.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.webp': 'image/webp',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.txt': 'text/plain; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
};

export function contentType(file) {
  return TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

export async function startServer(root) {
  const base = fs.realpathSync(root);
  const sockets = new Set();
  const holds = [];
  const served = [];

  const send = (res, status, text) => {
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(text);
  };

  const answer = (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.setHeader('Allow', 'GET, HEAD');
      return send(res, 405, `${req.method} is not served here\n`);
    }
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      return send(res, 400, 'bad path\n');
    }
    if (pathname.endsWith('/')) pathname += 'index.html';
    const file = path.resolve(base, '.' + pathname);
    if (file !== base && !file.startsWith(base + path.sep)) return send(res, 403, 'outside the site\n');
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      return send(res, 404, `no ${pathname} in the site\n`);
    }
    if (!stat.isFile()) return send(res, 404, `${pathname} is not a file\n`);
    served.push(pathname);
    res.writeHead(200, {
      'Content-Type': contentType(file),
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
      'Last-Modified': stat.mtime.toUTCString(),
    });
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).pipe(res);
  };

  const server = http.createServer((req, res) => {
    const hold = holds.find((h) => h.matches(req.url));
    if (hold) hold.waiting.push(() => answer(req, res));
    else answer(req, res);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  let online = true;

  const goOffline = async () => {
    if (!online) return;
    online = false;
    for (const hold of holds.splice(0)) hold.waiting.length = 0;
    const closed = new Promise((resolve) => server.close(resolve));
    for (const socket of sockets) socket.destroy();
    await closed;
  };

  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    // Paths answered with 200 so far, in order.
    served,
    // Requests whose URL matches `pattern` wait until the returned function is called.
    hold(pattern) {
      const h = { matches: (url) => pattern.test(url), waiting: [] };
      holds.push(h);
      return () => {
        const i = holds.indexOf(h);
        if (i >= 0) holds.splice(i, 1);
        for (const go of h.waiting.splice(0)) go();
      };
    },
    goOffline,
    close: goOffline,
  };
}
