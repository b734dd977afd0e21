// --info: the render targets, meshes and loading steps after start-up.
#pragma once
#include "render_options.h"

int renderInfo(const RenderOptions &o);
