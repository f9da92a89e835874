// The game object lives in game.h; this unit anchors the library.
