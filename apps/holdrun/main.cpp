// The game's desktop and headless executable: reads the command line and runs frames until the
// run is over. The run itself (set-up, one frame, leaving) is in app.h.
#include "apps/holdrun/app.h"
#include "apps/holdrun/options.h"

int main(int argc, char** argv) {
  holdrun::Options options;
  if (const int code = holdrun::ParseCommandLine(argc, argv, &options); code >= 0) return code;
  holdrun::App app;
  if (app.Start(options))
    while (app.Frame()) {
    }
  return app.Finish();
}
