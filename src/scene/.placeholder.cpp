// Keeps the library non-empty until the folder has sources.
