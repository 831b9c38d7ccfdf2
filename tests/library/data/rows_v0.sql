-- Rows of an installation at schema version 0 (run after the delivered schema).
INSERT INTO allmusic (musicname, singer, albumname, musicpath, musichash, musicid, musictime, musicattribution)
  VALUES ('Song A', 'Singer', 'Album', '/old/Documents/mxmusic/Song A.mp3', 'ABCDEF', 0, 215.5, 1);
INSERT INTO playlist (listname, musicpath, listattribution) VALUES ('Mine', '', 1);
INSERT INTO playlist (listname, musicpath, listattribution) VALUES ('Mine', '/old/Documents/mxmusic/Song A.mp3', 1);
INSERT INTO DownTask (SavePath, TempPath, DownProgress, SongURL, FileSize, FileName, FileHash, FileDuration)
  VALUES ('/s/a.mp3', '/t/a.!mx', 1.0, 'http://x/a', 4000000, 'a', 'HASH1', 200);
INSERT INTO DownTask (SavePath, TempPath, DownProgress, SongURL, FileSize, FileName, FileHash, FileDuration)
  VALUES ('/s/b.mp3', '/t/b.!mx', 0.5, 'http://x/b', 3000000, 'b', 'HASH2', 180);
INSERT INTO listen_cache (musicname, musicpath, AddedTime) VALUES ('c.mp3', '/c/c.mp3', 10);
