// Grid geometry and cell flags live in playfield.h; this unit anchors the library.
