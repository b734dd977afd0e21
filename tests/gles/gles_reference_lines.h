// Desktop GL's answers, read from the gles_reference program.
#pragma once
#include <stdio.h>
#include <string>
#include <vector>

// Lines of gles_reference's output that start with `kind`, split into
// words; empty when it could not run.
static inline std::vector<std::vector<std::string>> glesReferenceLines(const char *kind)
{
  std::vector<std::vector<std::string>> lines;
  std::string command = std::string("env -u DISPLAY SDL_VIDEODRIVER=offscreen ") + QZ_GLES_REFERENCE;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  std::string line;
  int c;
  while ((c = fgetc(pipe)) != EOF) {
    if (c != '\n') {
      line += (char)c;
      continue;
    }
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
      size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      if (end > at) words.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    if (!words.empty() && words[0] == kind) lines.push_back(words);
    line.clear();
  }
  pclose(pipe);
  return lines;
}
