-- An installation at schema version 12, with its rows.
CREATE TABLE db_version (Version INTEGER NOT NULL DEFAULT 0, Reserve1 TEXT NOT NULL DEFAULT '');
INSERT INTO db_version (Version) VALUES (12);
CREATE TABLE allmusic (musicname TEXT, singer TEXT, albumname TEXT, musicpath TEXT,
    singerpicpath TEXT, musichash TEXT, musicid INTEGER, musictime DOUBLE,
    musicattribution INTEGER NOT NULL DEFAULT 0, filesize real not null default 0.0,
    bitrate integer not null default 0, Mp3FileSize REAL NOT NULL DEFAULT 0.0,
    M4aFileSize REAL NOT NULL DEFAULT 0.0, AddedTime REAL NOT NULL DEFAULT 0.0,
    SuperMp3Hash TEXT NOT NULL DEFAULT '', SuperMp3FileSize REAL NOT NULL DEFAULT 0.0);
CREATE TABLE playlist (listname TEXT NOT NULL DEFAULT '', musicpath TEXT NOT NULL DEFAULT '',
    listattribution INTEGER NOT NULL DEFAULT 1, AddedTime REAL NOT NULL DEFAULT 0.0);
CREATE TABLE listen_cache (musicname TEXT, musicpath TEXT, AddedTime REAL NOT NULL DEFAULT 0.0);
CREATE TABLE DownTask (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
    SavePath TEXT NOT NULL DEFAULT '', TempPath TEXT NOT NULL DEFAULT '',
    DownProgress real NOT NULL DEFAULT 0, SongURL TEXT NOT NULL DEFAULT '',
    FileSize real NOT NULL DEFAULT 0, FileName TEXT NOT NULL DEFAULT '',
    FileHash TEXT NOT NULL DEFAULT '', FileDuration real NOT NULL DEFAULT 0,
    QualityType integer not null default 0, SuperMp3Hash TEXT NOT NULL DEFAULT '',
    SuperMp3FileSize REAL NOT NULL DEFAULT 0.0, Mp3FileSize REAL NOT NULL DEFAULT 0.0,
    M4aFileSize REAL NOT NULL DEFAULT 0.0);
CREATE TABLE MyFavor (hash TEXT, SuperFileSize REAL NOT NULL DEFAULT 0.0, SuperFileHash TEXT NOT NULL DEFAULT '');
CREATE TABLE BookMark(ID integer primary key not null, BookMark text not null, PinYin text);
INSERT INTO BookMark (BookMark, PinYin) VALUES ('old term', 'OLD TERM');
INSERT INTO allmusic (musicname, singer, musicpath, musichash, musicattribution, filesize, bitrate, AddedTime)
  VALUES ('Song B', 'Singer', '/old/Documents/ShareSongs/Song B.mp3', '', 1, 3000000, 128, 100);
INSERT INTO playlist (listname, musicpath, listattribution, AddedTime) VALUES ('Mine', '/p', 1, 5);
INSERT INTO DownTask (SavePath, DownProgress, FileName, FileHash, QualityType, Mp3FileSize)
  VALUES ('/s/a.mp3', 1.0, 'a', 'HASH1', 2, 4000000);
