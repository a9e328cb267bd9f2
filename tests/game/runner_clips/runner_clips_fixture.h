// The generated runner body for clip tests: the mesh and clip libraries read the content tree for
// the whole suite, and each test instantiates "runner/runner_body" from content/generated with
// its animator and an `Events` component the test gives, which stands in for whatever the clips'
// events are meant for and records them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/library.h"
#include "engine/anim/register.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/register.h"

namespace eng::test {

template <class Events>
class RunnerBodyFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  static inline const std::string kContent = std::string(HOLDRUN_SOURCE_DIR) + "/content";

  static void SetUpTestSuite() {
    meshes().set_content_root(kContent);
    AnimationLibrary::shared().set_content_root(kContent);
  }
  static void TearDownTestSuite() {
    meshes().set_content_root("");
    AnimationLibrary::shared().clear();
  }
  void SetUp() override {
    register_mesh_types(types);
    register_anim_types(types);
    library = std::make_unique<TemplateLibrary>(world, types, kContent + "/generated");
    tpl = library->get("runner/runner_body");
    for (const DataError& e : library->errors()) ADD_FAILURE() << to_string(e);
    ASSERT_NE(tpl, nullptr);
    body = instantiate(tpl);
    animator = body->get<Animator>();
    events = body->add<Events>();
    ASSERT_NE(animator, nullptr);
  }
  // Runs whole frames of kFrame for about `seconds`.
  void frames(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.frame(kFrame);
  }
  Object* bone(const char* name) { return body->find_deep(name); }

  World world;
  TypeRegistry types;
  std::unique_ptr<TemplateLibrary> library;
  Object* tpl = nullptr;
  Object* body = nullptr;
  Animator* animator = nullptr;
  Events* events = nullptr;
};

}  // namespace eng::test
