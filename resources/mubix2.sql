-- The prepared database delivered with the application: the tables that only this file
-- provides, at schema version 0. The version table and every later column and table are added
-- by the schema steps at the first start.
CREATE TABLE allmusic (musicname TEXT, singer TEXT, albumname TEXT, musicpath TEXT,
    singerpicpath TEXT, musichash TEXT, musicid INTEGER, musictime DOUBLE,
    musicattribution INTEGER NOT NULL DEFAULT 0);
CREATE TABLE playlist (listname TEXT NOT NULL DEFAULT '', musicpath TEXT NOT NULL DEFAULT '',
    listattribution INTEGER NOT NULL DEFAULT 1);
CREATE TABLE listen_cache (musicname TEXT, musicpath TEXT, AddedTime REAL NOT NULL DEFAULT 0.0);
CREATE TABLE DownTask (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
    SavePath TEXT NOT NULL DEFAULT '', TempPath TEXT NOT NULL DEFAULT '',
    DownProgress real NOT NULL DEFAULT 0, SongURL TEXT NOT NULL DEFAULT '',
    FileSize real NOT NULL DEFAULT 0, FileName TEXT NOT NULL DEFAULT '',
    FileHash TEXT NOT NULL DEFAULT '', FileDuration real NOT NULL DEFAULT 0);
CREATE INDEX allmusic_path ON allmusic (musicpath);
CREATE INDEX playlist_name ON playlist (listname);
