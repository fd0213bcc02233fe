// My Customised Multi-Player
//
// An example script: it makes a new document holding one multi-player of
// eight subs spread across the stereo image, each sub a little slower than
// the one before. Choose it in the Scripts menu to run it, or copy it and
// change the numbers below to make your own.
//
// Scripts call the engine through the _QS_ functions; every text must be
// plain ASCII.

var subCount = 8;
var spread = 1.0;       // panoramic spread, 0 (centre) to 1 (full width)
var speedStep = 0.015;  // each sub plays that much slower than the previous one
var volume = -6;        // dB

var doc = _QS_newDocument("My Customised Multi-Player");
if (doc == 0) {
    _QS_log("# Could not make the document.\n");
} else {
    var player = _QS_createPlayer(doc, subCount);
    _QS_setNameObject(doc, player, "Customised Multi-Player");
    _QS_setParameterObject(doc, player, "playable", "volume", 0, volume);
    _QS_setParameterObject(doc, player, "playable", "loop", 0, true);

    var count = _QS_getSubPlayerCount(doc, player);
    for (var i = 0; i < count; i++) {
        var sub = _QS_getSubPlayerAtIndex(doc, player, i);
        var pan = count > 1 ? spread * (2 * i / (count - 1) - 1) : 0;
        _QS_setNameObject(doc, sub, "Sub " + (i + 1));
        _QS_setParameterObject(doc, sub, "playable", "panora", 0, pan);
        _QS_setParameterObject(doc, sub, "playable", "speed", 0, 1 - i * speedStep);
        _QS_setParameterObject(doc, sub, "playable", "phase", 0, i / count);
    }
    _QS_log("# Made \"Customised Multi-Player\" with " + count + " subs.\n");
}
