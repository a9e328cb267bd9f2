// One run of the game, split the way a front end drives it: Start once, Frame until it says the
// run is over, Finish once. The desktop and headless binary loops over Frame; a front end that
// owns its loop (the browser's) calls Frame from its own callback.
#pragma once

#include <memory>

#include "apps/holdrun/options.h"

namespace eng {
class Backend;
class Store;
class World;
}  // namespace eng

namespace holdrun {

class App {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Everything before the first frame: the trace and the log, the content, the store, the input
  // script, the backend, the clock and the seed, the services, and the boot into scene 0. False
  // when the run cannot start (the reason is on stderr) or is over already (--until met at boot);
  // Finish gives the exit code either way.
  bool Start(const Options& options);
  // One frame of the game, then the checks that end a run. False once the run is over, and for
  // every call after that.
  bool Frame();
  // Leaves: the screenshot, the store's last writes, --dump-store, the trace and the log closed.
  // Returns the exit code: 0 done, 1 something failed while running, 2 bad arguments or input.
  int Finish();

  // While the run lasts (null before Start and after Finish): what a front end that owns its
  // loop reads for its page.
  eng::Backend* backend() const;
  eng::Store* store() const;
  eng::World* world() const;

 private:
  struct Run;
  std::unique_ptr<Run> run_;
};

}  // namespace holdrun
