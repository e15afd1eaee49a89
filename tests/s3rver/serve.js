// Runs s3rver on a loopback port until killed: a temporary folder, the named buckets, and
// the chosen port written to a file once the store accepts requests.
//   node serve.js <folder> <port file> <bucket>...
'use strict';
const fs = require('fs');
const path = require('path');
const S3rver = require('s3rver');

const [folder, portFile, ...buckets] = process.argv.slice(2);
if (!folder || !portFile) {
  console.error('usage: node serve.js <folder> <port file> <bucket>...');
  process.exit(2);
}

const server = new S3rver({
  address: '127.0.0.1',
  port: 0,
  silent: true,
  directory: folder,
  configureBuckets: buckets.map((name) => ({ name })),
});

server.run().then(({ port }) => {
  // Written whole under another name first, so a reader never sees half a number.
  const partial = portFile + '.partial';
  fs.writeFileSync(partial, String(port));
  fs.renameSync(partial, portFile);
}, (error) => {
  console.error('s3rver failed to start:', error);
  process.exit(1);
});

for (const signal of ['SIGTERM', 'SIGINT']) {
  process.on(signal, () => server.close().finally(() => process.exit(0)));
}
