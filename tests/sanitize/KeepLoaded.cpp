// Preloaded into the windowed client test of a sanitizer build: SDL unloads Mesa's EGL and GL
// drivers at quit, and the memory those drivers keep for the life of the process then shows as
// leaks without a module, which no suppression can name. Kept loaded, LeakSanitizer sees it
// reachable and still reports every leak of our own.
extern "C" int dlclose(void*) { return 0; }
