// The data folder lives in IndexedDB: mounted and read in before main runs, written back after
// every atomic write (one sync at a time; a write during a sync asks for one more).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('nm-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('nightmark: the saved data could not be read', err);
    removeRunDependency('nm-data');
  });
});
Module.nmSyncState = { busy: false, again: false, done: 0 };
Module.nmSyncData = function () {
  var st = Module.nmSyncState;
  if (st.busy) { st.again = true; return; }
  st.busy = true;
  FS.syncfs(false, function (err) {
    if (err) console.warn('nightmark: the data could not be saved', err);
    st.busy = false;
    st.done++;
    if (st.again) { st.again = false; Module.nmSyncData(); }
  });
};
