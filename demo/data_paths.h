// Where the demo's run-time files are, relative to the folder holding data/
// (the working folder once findDataFolder has found it). The shaders' files
// are in the program table (programs.cpp).
#pragma once

constexpr const char *DATA_FOLDER = "data";
constexpr const char *SOUNDTRACK_PATH = "data/soundtrack.mp3";
// The sync tracks: PREFIX_NAME.track.
constexpr const char *SYNC_PREFIX = "data/sync";
constexpr const char *LOGO_PATH = "data/quenzal-logo-text2.obj";
constexpr const char *FONT_IMAGE_PATH = "data/afont.jpg";
constexpr const char *FONT_ALPHA_PATH = "data/afont_a.jpg";
constexpr const char *STARS_IMAGE_PATH = "data/stars_sparse2.jpg";
constexpr const char *SUF_IMAGE_PATH = "data/suf.jpg";
constexpr const char *GRAD_IMAGE_PATH = "data/grad.jpg";
constexpr const char *FLARE_IMAGE_PATH = "data/flare.jpg";
constexpr const char *SPRITE_IMAGE_PATH = "data/pallo.jpg";
constexpr const char *STONE_IMAGE_PATH = "data/stone.jpg";
constexpr const char *ENVI_IMAGE_PATH = "data/envi.jpg";
