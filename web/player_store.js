// The session player's picture store: the player's pictures stay in its own
// memory, so none of this reaches the browser's storage. It stands where
// the page's program has web/picture_store.js.
var PictureStore = {
  keep: async () => '',
  takeLatest: async () => {},
  pictureKept: () => {},
};
