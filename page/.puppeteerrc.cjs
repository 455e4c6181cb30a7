// puppeteer-core drives the browsers Debian installs (the browser edition's
// tests); nothing may ever fetch a browser of its own.
module.exports = { skipDownload: true };
