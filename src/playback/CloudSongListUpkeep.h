#pragma once

// Keeps the player's cloud song list in step with edits of the cloud list that plays: songs
// added to it join the list; a removed song leaves it, the current song playing on.
class CloudSongListUpkeep {
public:
    // Installs the upkeep into the cloud list controller; called once at start-up.
    static void install();
};
