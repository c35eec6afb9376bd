// JavaScript the game's program keeps at link time: SDL's Web Audio backend resumes the page's audio
// context on the first tap with autoResumeAudioContext, and calls back with dynCall.
mergeInto(LibraryManager.library, {
  kb_keep_audio_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  kb_keep_audio_helpers: function () {},
});
