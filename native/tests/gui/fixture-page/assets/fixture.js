// Marks the page as loaded once the module script has run.
document.body.dataset.loaded = String(typeof window.appShell === "object");
