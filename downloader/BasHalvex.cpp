// The downloader's main module.
