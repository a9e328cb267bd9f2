#include "game/race/GemRainGenerator.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/data/instantiate.h"
#include "engine/math/math.h"

void GemRainGenerator::fields(eng::FieldVisitor& v) {
  v.field("gemPrefab", gemPrefab);
  v.field("gemSize", gemSize);
  v.field("maxDeviationTr", maxDeviationTr);
  v.field("spawnTime", spawnTime);
  v.field("minInterSpawnTime", minInterSpawnTime);
  v.field("maxInterSpawnTime", maxInterSpawnTime);
  v.field("minGemCount", minGemCount);
  v.field("maxGemCount", maxGemCount);
}

void GemRainGenerator::on_create() {
  maxDeviationF =
      maxDeviationTr ? eng::distance(object()->position(), maxDeviationTr->position()) : 0.0f;
}

void GemRainGenerator::on_start() {
  if (!gemPrefab) {
    eng::log_error(object()->path() + ": GemRainGenerator has no gem template (gemPrefab)");
    return;
  }
  eng::Random& random = eng::shared_random();
  thisInterSpawnTime = random.range_float(minInterSpawnTime, maxInterSpawnTime);
  spawnTime -= thisInterSpawnTime;
  start_routine(Rain());
}

eng::Routine GemRainGenerator::Rain() {
  eng::Random& random = eng::shared_random();
  // The first burst always falls; each later one only while the rain has time left.
  do {
    co_await eng::wait_seconds(thisInterSpawnTime);
    const int count = random.range_int(minGemCount, maxGemCount);
    for (int i = 0; i < count; ++i) {
      // One draw per statement: the order of a product's operands is the compiler's choice, and
      // the rain must fall the same in every build.
      const eng::vec3 direction = random.horizontal_direction();
      const eng::vec3 offset = direction * random.range_float(0.0f, maxDeviationF);
      const eng::quat rotation = eng::look_rotation(random.inside_unit_sphere());
      eng::Object* gem = eng::instantiate(gemPrefab, object()->position() + offset, rotation);
      gem->set_local_scale(eng::vec3(gemSize));
      ++spawnedGems;
    }
    thisInterSpawnTime = random.range_float(minInterSpawnTime, maxInterSpawnTime);
    spawnTime -= thisInterSpawnTime;
  } while (spawnTime >= 0.0f);
}
