// The runner's body as the generator makes it and the clips as content holds them: the generator's
// output is the same on every run; the meshes keep their budget, weights and closed surfaces; every
// bone and slot the runner's code looks up is in the template; the bake of a posed skeleton is the
// skinning its definition gives; the clips and the controller load and drive the skeleton; and the
// run cycle's planted feet stay put while the runner moves 4.8 units per clip second.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/library.h"
#include "engine/anim/register.h"
#include "engine/core/named_event.h"
#include "engine/core/world.h"
#include "engine/data/instantiate.h"
#include "engine/data/templates.h"
#include "engine/data/type_registry.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/register.h"
#include "engine/mesh/skinned_mesh_renderer.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Runner units per clip second of the run: 12 units a second at full speed, played at
// "RunSpeed" 2.5.
constexpr float kRunAdvance = 12.0f / 2.5f;

std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
}

// Every file under dir, by path relative to it, sorted.
std::vector<std::string> files_under(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

bool run_generator(const fs::path& out) {
  const std::string cmd = std::string("\"") + RUNNER_GEN + "\" \"" + out.string() + "\"";
  return std::system(cmd.c_str()) == 0;
}

// The generator run twice into a directory of its own; the first output is the content every test
// here reads (meshes through the process-wide mesh library, the template through a library of its
// own), the clips come from the source tree.
class RunnerModel : public ::testing::Test {
 protected:
  static fs::path root;
  static bool generated;

  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("holdrun_runner_model_" + std::to_string(getpid()));
    fs::remove_all(root);
    generated = run_generator(root / "a" / "generated") && run_generator(root / "b" / "generated");
    meshes().set_content_root((root / "a").string());
    AnimationLibrary::shared().set_content_root(std::string(HOLDRUN_SOURCE_DIR) + "/content");
  }
  static void TearDownTestSuite() {
    meshes().set_content_root("");
    AnimationLibrary::shared().clear();
    fs::remove_all(root);
  }

  void SetUp() override {
    ASSERT_TRUE(generated) << "runner_gen failed";
    register_mesh_types(types);
    register_anim_types(types);
    library = std::make_unique<TemplateLibrary>(world, types, (root / "a" / "generated").string());
    tpl = library->get("runner/runner_body");
    for (const DataError& e : library->errors()) ADD_FAILURE() << to_string(e);
    ASSERT_NE(tpl, nullptr);
  }

  // A copy of the body in the scene, posed by its animator from the next frame on.
  Object* spawn() { return instantiate(tpl); }

  World world;
  TypeRegistry types;
  std::unique_ptr<TemplateLibrary> library;
  Object* tpl = nullptr;
};
fs::path RunnerModel::root;
bool RunnerModel::generated = false;

TEST_F(RunnerModel, TheGeneratorWritesTheSameBytesEveryTime) {
  const std::vector<std::string> a = files_under(root / "a" / "generated");
  const std::vector<std::string> b = files_under(root / "b" / "generated");
  EXPECT_EQ(a, b);
  for (const char* f :
       {"templates/runner/runner_body.json", "meshes/runner/body.mesh", "meshes/runner/hand_L.mesh",
        "meshes/runner/hand_R.mesh", "meshes/runner/leg_L.mesh", "meshes/runner/leg_R.mesh",
        "meshes/runner/shoe.mesh"})
    EXPECT_NE(std::find(a.begin(), a.end(), f), a.end()) << f;
  for (const std::string& f : a)
    EXPECT_TRUE(read_bytes(root / "a" / "generated" / f) ==
                read_bytes(root / "b" / "generated" / f))
        << f;
}

// Every edge of a closed, consistently wound surface is walked once in each direction; a positive
// volume then says the triangles face outwards. Cut faces are capped along such edges, so a hole or
// a flipped triangle would show in every cut.
void expect_closed_and_outward(const Mesh& m) {
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  double volume = 0.0;
  const std::vector<uint32_t> t = m.triangles();
  for (size_t i = 0; i < t.size(); i += 3) {
    for (int e = 0; e < 3; ++e)
      ++edges[{t[i + static_cast<size_t>(e)], t[i + static_cast<size_t>((e + 1) % 3)]}];
    volume += dot(m.vertices[t[i]], cross(m.vertices[t[i + 1]], m.vertices[t[i + 2]])) / 6.0;
  }
  int open = 0;
  for (const auto& [e, n] : edges)
    if (n != 1 || edges.count({e.second, e.first}) == 0 || edges.at({e.second, e.first}) != 1)
      ++open;
  EXPECT_EQ(open, 0) << m.name
                     << ": edges not shared by exactly two triangles winding against each other";
  EXPECT_GT(volume, 0.0) << m.name;
}

TEST_F(RunnerModel, MeshesKeepTheirBudgetWeightsAndClosedSurfaces) {
  Object* body = spawn();
  const auto renderers = body->get_all_in_children<SkinnedMeshRenderer>();
  ASSERT_EQ(renderers.size(), 5u) << "body, two arms, two legs";
  for (const SkinnedMeshRenderer* r : renderers) {
    ASSERT_NE(r->shared_mesh, nullptr) << r->object()->name();
    const Mesh& m = *r->shared_mesh;
    EXPECT_EQ(m.bind_poses.size(), r->bones.size()) << m.name;
    for (const Ref<Object>& b : r->bones)
      EXPECT_TRUE(b && b->is_child_of(body->find_child("metarig.067"))) << m.name;
    ASSERT_EQ(m.bone_weights.size(), m.vertices.size()) << m.name;
    ASSERT_EQ(m.normals.size(), m.vertices.size()) << m.name;
    int bad = 0;
    for (const BoneWeight& bw : m.bone_weights) {
      float sum = 0.0f;
      for (int i = 0; i < 4; ++i) {
        sum += bw.weight[i];
        if (bw.weight[i] < 0.0f || bw.index[i] < 0 ||
            static_cast<size_t>(bw.index[i]) >= r->bones.size())
          ++bad;
      }
      if (std::abs(sum - 1.0f) > 1e-5f) ++bad;
    }
    EXPECT_EQ(bad, 0) << m.name << ": weights not four bones summing to 1";
    expect_closed_and_outward(m);
  }
  const SkinnedMeshRenderer* fill = body->find_child("Body")->child(0)->get<SkinnedMeshRenderer>();
  ASSERT_NE(fill, nullptr);
  const Mesh& torso = *fill->shared_mesh;
  EXPECT_GE(torso.triangle_count(), 4000u);
  EXPECT_LE(torso.triangle_count(), 10000u);
  ASSERT_EQ(torso.submeshes.size(), 2u);
  EXPECT_FALSE(torso.submeshes[0].empty() || torso.submeshes[1].empty());
  EXPECT_EQ(fill->material_names.size(), 2u) << "one material slot per sub-mesh";
  // Smooth weights: a good share of the torso blends more than one bone.
  size_t blended = 0;
  for (const BoneWeight& bw : torso.bone_weights) blended += bw.weight[0] < 0.9f ? 1 : 0;
  EXPECT_GT(blended, torso.vertices.size() / 3);

  for (const char* shoe : {"Shoe.L", "Shoe.R"}) {
    Object* s = body->find_deep(shoe);
    ASSERT_NE(s, nullptr) << shoe;
    ASSERT_NE(s->child(0), nullptr) << shoe << ": the model is the shoe's first child";
    auto* f = s->child(0)->get<MeshFilter>();
    ASSERT_TRUE(f && f->mesh) << shoe;
    expect_closed_and_outward(*f->mesh);
    EXPECT_NE(s->child(0)->get<MeshRenderer>(), nullptr);
  }
}

TEST_F(RunnerModel, EveryBoneAndSlotTheRunnerLooksUpIsThere) {
  Object* body = spawn();
  Object* rig = body->find_child("metarig.067");
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->local_scale(), vec3(1.2f));
  // The spine: five steps down the first-child chain, hips first.
  std::vector<Object*> spine;
  for (Object* b = rig; spine.size() < 5;) {
    b = b->child(0);
    ASSERT_NE(b, nullptr);
    spine.push_back(b);
  }
  std::vector<std::string> names;
  for (Object* b : spine) names.push_back(b->name());
  EXPECT_EQ(names, (std::vector<std::string>{"spine", "spine.001", "spine.002", "spine.004",
                                             "spine.006"}));
  for (Object* b : spine) EXPECT_NE(b->find_child("Accessories_To_Hide"), nullptr) << b->name();
  ASSERT_NE(spine[4]->child(0), nullptr) << "the head's first child is the label pivot";

  for (const char* side : {"L", "R"}) {
    const std::string s(side);
    Object* thigh = spine[0]->find_child("thigh." + s);
    ASSERT_NE(thigh, nullptr) << s;
    EXPECT_NE(thigh->find_child("shin." + s), nullptr) << s;
    Object* arm = spine[3]->find_child("upper_arm." + s);
    ASSERT_NE(arm, nullptr) << s;
    ASSERT_NE(arm->child(0), nullptr);
    EXPECT_EQ(arm->child(0)->name(), "forearm." + s);
    ASSERT_NE(arm->child(0)->child(0), nullptr);
    EXPECT_EQ(arm->child(0)->child(0)->name(), "hand." + s);
    EXPECT_NE(arm->child(0)->child(0)->find_child(s == "L" ? "Left_Hand_Accessory"
                                                           : "Right_Hand_Accessory"),
              nullptr);
    EXPECT_NE(rig->find_deep("foot." + s), nullptr);
    EXPECT_NE(rig->find_deep("bare_foot." + s), nullptr);
  }
  EXPECT_NE(rig->find_deep("hand.R.005"), nullptr);
  EXPECT_NE(rig->find_deep("PlaceForVacuumSucker"), nullptr);
  EXPECT_NE(spine[3]->find_child("Projector_Face In Use"), nullptr);
  EXPECT_NE(spine[2]->find_child("HitPSPlace"), nullptr);
  EXPECT_NE(spine[4]->find_child("Head_Accessory"), nullptr);
  EXPECT_NE(spine[2]->find_child("Waist_Accessory"), nullptr);
  EXPECT_NE(spine[2]->find_child("Spine_Accessory"), nullptr);
  EXPECT_NE(spine[3]->find_child("Chest_Accessory"), nullptr);

  // The body renderer is the first child of its group, the limbs have their own.
  ASSERT_NE(body->find_child("Body"), nullptr);
  EXPECT_NE(body->find_child("Body")->child(0)->get<SkinnedMeshRenderer>(), nullptr);
  for (const char* limb : {"left_Hand", "right_Hand", "left_Leg", "right_Leg"})
    EXPECT_NE(body->find_deep(limb) ? body->find_deep(limb)->get<SkinnedMeshRenderer>() : nullptr,
              nullptr)
        << limb;
  EXPECT_NE(body->get<Animator>(), nullptr);
}

// The bake by its definition, computed the long way: each bone moves the rest vertex rigidly into
// the world, the moved points are blended by weight, the blend is taken into the renderer's local
// space and scaled by its lossy scale; normals go through each bone's inverse-transpose into the
// same space, blended and normalised.
void reference_skin(const SkinnedMeshRenderer& r, std::vector<vec3>& pos, std::vector<vec3>& nrm) {
  const Mesh& m = *r.shared_mesh;
  const Object& o = *r.object();
  const mat4 to_local = glm::inverse(o.local_to_world());
  const vec3 s = o.world_scale();
  const mat4 scale = glm::scale(mat4(1.0f), s);
  pos.assign(m.vertices.size(), vec3(0.0f));
  nrm.assign(m.vertices.size(), vec3(0.0f));
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    vec3 world(0.0f), n(0.0f);
    for (int j = 0; j < 4; ++j) {
      const float w = m.bone_weights[v].weight[j];
      const size_t b = static_cast<size_t>(m.bone_weights[v].index[j]);
      const mat4 bone_to_world = r.bones[b]->local_to_world() * m.bind_poses[b];
      world += w * vec3(bone_to_world * vec4(m.vertices[v], 1.0f));
      n +=
          w * (glm::transpose(glm::inverse(mat3(scale * to_local * bone_to_world))) * m.normals[v]);
    }
    pos[v] = s * vec3(to_local * vec4(world, 1.0f));
    nrm[v] = glm::normalize(n);
  }
}

TEST_F(RunnerModel, TheBakeOfAPosedSkeletonIsTheSkinningItsDefinitionGives) {
  Object* runner = world.create_object("Runner");
  runner->set_position({3, 0.5f, -7});
  runner->set_rotation(from_euler(0, 35, 0));
  runner->set_local_scale({1.1f, 0.9f, 1.2f});
  Object* body = instantiate(tpl, runner);
  Animator* animator = body->get<Animator>();
  ASSERT_NE(animator, nullptr);

  // At rest the bake is the mesh itself (scaled), so the bind poses agree with the template.
  for (auto* r : body->get_all_in_children<SkinnedMeshRenderer>()) {
    Mesh bake;
    r->bake_mesh(bake);
    float worst = 0.0f;
    for (size_t v = 0; v < bake.vertices.size(); ++v)
      worst = std::max(
          worst, distance(bake.vertices[v], r->shared_mesh->vertices[v] * vec3(1.1f, 0.9f, 1.2f)));
    EXPECT_LT(worst, 1e-5f) << r->object()->name() << " at rest";
  }

  // A run pose, then every bone turned a little more and one squashed, as a hammer does.
  animator->set_bool("RunB", true);
  animator->play("Run", 0.3f);
  animator->set_float("BendRatio", 0.7f);
  world.frame(1.0f / 60.0f);
  int k = 0;
  for (Object* b :
       {body->find_deep("spine"), body->find_deep("spine.001"), body->find_deep("spine.004"),
        body->find_deep("spine.006"), body->find_deep("upper_arm.L"), body->find_deep("forearm.R"),
        body->find_deep("thigh.R"), body->find_deep("shin.L"), body->find_deep("hand.L")}) {
    ASSERT_NE(b, nullptr);
    ++k;
    b->set_local_rotation(b->local_rotation() * from_euler(7.0f * k, -5.0f * k, 3.0f * k));
  }
  body->find_deep("spine.002")->set_local_scale({1.4f, 0.3f, 1.4f});

  for (auto* r : body->get_all_in_children<SkinnedMeshRenderer>()) {
    Mesh bake;
    r->bake_mesh(bake);
    std::vector<vec3> pos, nrm;
    reference_skin(*r, pos, nrm);
    ASSERT_EQ(bake.vertices.size(), pos.size());
    float worst_p = 0.0f, worst_n = 0.0f, moved = 0.0f;
    for (size_t v = 0; v < pos.size(); ++v) {
      worst_p = std::max(worst_p, distance(bake.vertices[v], pos[v]));
      worst_n = std::max(worst_n, distance(bake.normals[v], nrm[v]));
      moved =
          std::max(moved, distance(pos[v], r->shared_mesh->vertices[v] * vec3(1.1f, 0.9f, 1.2f)));
    }
    EXPECT_LT(worst_p, 1e-4f) << r->object()->name();
    EXPECT_LT(worst_n, 1e-4f) << r->object()->name();
    EXPECT_GT(moved, 0.05f) << r->object()->name() << ": the pose should move the mesh";
  }
}

TEST_F(RunnerModel, ClipsAndControllerLoadAndKeyOnlyBonesThatExist) {
  AnimationLibrary lib(std::string(HOLDRUN_SOURCE_DIR) + "/content");
  const std::shared_ptr<AnimatorController> ctl = lib.controller("runner");
  for (const DataError& e : lib.errors()) ADD_FAILURE() << to_string(e);
  ASSERT_NE(ctl, nullptr);

  const std::vector<std::pair<const char*, ParameterType>> parameters = {
      {"Run", ParameterType::Trigger},
      {"Idle", ParameterType::Trigger},
      {"idle1", ParameterType::Trigger},
      {"idle5", ParameterType::Trigger},
      {"JumpT", ParameterType::Trigger},
      {"HitFromBehind", ParameterType::Trigger},
      {"FrontalHit", ParameterType::Trigger},
      {"Jump Over", ParameterType::Trigger},
      {"Pick Up Trophy", ParameterType::Trigger},
      {"Applied", ParameterType::Trigger},
      {"RunB", ParameterType::Bool},
      {"idle", ParameterType::Bool},
      {"SuperIdle", ParameterType::Bool},
      {"Stop Idle Change", ParameterType::Bool},
      {"InjuredB", ParameterType::Bool},
      {"CrowlB", ParameterType::Bool},
      {"Stairs", ParameterType::Bool},
      {"BendRatio", ParameterType::Float},
      {"RunSpeed", ParameterType::Float},
      {"MonkeyBarSpeed", ParameterType::Float},
      {"DanceIndex", ParameterType::Int}};
  for (const auto& [name, type] : parameters) {
    const int i = ctl->find_parameter(name);
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(ctl->parameters[static_cast<size_t>(i)].type, type) << name;
  }
  for (const char* s :
       {"Idle", "Idle 1", "Idle 5", "Run", "Warming Up", "Waving", "Arm Stretching", "Aware"})
    EXPECT_GE(ctl->find_state(s), 0) << s;

  const AnimatorState& run = ctl->states[static_cast<size_t>(ctl->find_state("Run"))];
  ASSERT_EQ(run.children.size(), 2u);
  EXPECT_EQ(ctl->parameters[static_cast<size_t>(run.blend_parameter)].name, "BendRatio");
  EXPECT_EQ(ctl->parameters[static_cast<size_t>(run.speed_parameter)].name, "RunSpeed");
  EXPECT_EQ(run.children[0].threshold, 0.0f);
  EXPECT_EQ(run.children[1].threshold, 1.0f);
  for (const BlendChild& c : run.children) {
    ASSERT_NE(c.clip, nullptr);
    std::vector<std::string> events;
    for (const ClipEvent& e : c.clip->events()) events.push_back(e.name);
    EXPECT_EQ(events, (std::vector<std::string>{"PlaceLeftFootprint", "PlaceRightFootprint"}))
        << c.clip_name;
    EXPECT_EQ(c.clip->length(), run.children[0].clip->length()) << "the blended runs keep step";
  }

  // A misspelt path would silently animate nothing: every curve must name a bone of the body.
  for (const AnimatorState& s : ctl->states) {
    std::vector<std::shared_ptr<AnimationClip>> clips{s.clip};
    for (const BlendChild& c : s.children) clips.push_back(c.clip);
    for (const auto& clip : clips) {
      if (!clip) continue;
      EXPECT_FALSE(clip->transform_tracks().empty()) << clip->name();
      for (const TransformTrack& t : clip->transform_tracks())
        EXPECT_NE(tpl->find_child(t.path), nullptr) << clip->name() << ": " << t.path;
    }
    EXPECT_TRUE(s.clip || !s.children.empty()) << s.name << " has no clip";
  }
}

// Footstep events as the animator sends them, by the sample they fired in.
class Steps : public Component {
  ENG_COMPONENT(Steps)
 public:
  int sample = 0;
  std::vector<std::pair<std::string, int>> fired;
  bool on_named_event(const NamedEvent& e) override {
    if (e.name != "PlaceLeftFootprint" && e.name != "PlaceRightFootprint") return false;
    fired.emplace_back(std::string(e.name), sample);
    return true;
  }
};

TEST_F(RunnerModel, ThePlantedFeetOfTheRunStayPutAndEachStepCoversTheStride) {
  for (const float bend : {0.0f, 0.7f, 1.0f}) {
    SCOPED_TRACE("BendRatio " + std::to_string(bend));
    Object* body = spawn();
    Animator* a = body->get<Animator>();
    auto* steps = body->add<Steps>();
    const float ground = body->find_deep("foot.L")->position().y;  // the ankle standing at rest
    a->set_bool("RunB", true);  // held, or the controller takes it back to standing
    a->play("Run");
    a->set_float("RunSpeed", 1.0f);
    a->set_float("BendRatio", bend);

    // Three cycles sampled finely; the body stands still, so the ground moves back under it at the
    // run's speed and a planted foot's place on the ground is its z plus that advance.
    struct Sample {
      float t;
      vec3 foot[2];
    };
    std::vector<Sample> samples;
    const float cycle = 0.8f, dt = 1.0f / 240.0f;
    for (int i = 0; i < static_cast<int>(3 * cycle / dt); ++i) {
      steps->sample = i;
      world.frame(dt);
      samples.push_back(
          {a->current_normalized_time() * cycle,
           {body->find_deep("foot.L")->position(), body->find_deep("foot.R")->position()}});
    }
    for (int f = 0; f < 2; ++f) {
      SCOPED_TRACE(f == 0 ? "left foot" : "right foot");
      // Windows of samples with the foot on the ground (within a millimetre of its rest height),
      // leaving out those the start or end of the sampling cuts short.
      std::vector<std::vector<size_t>> windows;
      float lowest = 1e9f;
      for (size_t i = 0; i < samples.size(); ++i) {
        const vec3& p = samples[i].foot[f];
        lowest = std::min(lowest, p.y);
        if (p.y > ground + 0.001f) continue;
        if (windows.empty() || windows.back().back() != i - 1) windows.emplace_back();
        windows.back().push_back(i);
      }
      EXPECT_GT(lowest, ground - 0.001f) << "the foot never goes into the ground";
      windows.erase(std::remove_if(windows.begin(), windows.end(),
                                   [&](const auto& w) {
                                     return w.front() == 0 || w.back() == samples.size() - 1;
                                   }),
                    windows.end());
      ASSERT_GE(windows.size(), 2u);

      const char* name = f == 0 ? "PlaceLeftFootprint" : "PlaceRightFootprint";
      std::vector<float> planted;
      for (const auto& w : windows) {
        float lo = 1e9f, hi = -1e9f, sum = 0.0f;
        for (size_t i : w) {
          const float on_ground = samples[i].foot[f].z + kRunAdvance * samples[i].t;
          lo = std::min(lo, on_ground);
          hi = std::max(hi, on_ground);
          sum += on_ground;
        }
        EXPECT_LT(hi - lo, 0.004f) << "a planted foot slides";
        EXPECT_GT(samples[w.back()].t - samples[w.front()].t, 0.08f)
            << "each foot is planted a while";
        EXPECT_NEAR(samples[w.front()].foot[f].x, samples[w.back()].foot[f].x, 1e-4f);
        planted.push_back(sum / static_cast<float>(w.size()));
        int events = 0;
        for (const auto& [event, sample] : steps->fired)
          events += event == name && static_cast<size_t>(sample) >= w.front() &&
                    static_cast<size_t>(sample) <= w.back();
        EXPECT_EQ(events, 1) << name << " fires once as the foot lands";
      }
      for (size_t i = 1; i < planted.size(); ++i)
        EXPECT_NEAR(planted[i] - planted[i - 1], kRunAdvance * cycle, 0.005f)
            << "one cycle, one stride";
      for (const auto& [event, sample] : steps->fired) {
        if (event != name) continue;
        EXPECT_LT(samples[static_cast<size_t>(sample)].foot[f].y, ground + 0.001f)
            << name << " in the air";
      }
    }
  }
}

TEST_F(RunnerModel, LeaningIntoTheRunBringsTheHeadForward) {
  float head_z[2];
  for (int i = 0; i < 2; ++i) {
    Object* body = spawn();
    Animator* a = body->get<Animator>();
    a->set_bool("RunB", true);
    a->play("Run", 0.25f);
    a->set_float("BendRatio", i == 0 ? 0.0f : 1.0f);
    world.frame(1.0f / 60.0f);
    head_z[i] = body->find_deep("Indication_Pivot")->position().z;
  }
  EXPECT_GT(head_z[1] - head_z[0], 0.25f) << "the top of the head, in runner units";
}

TEST_F(RunnerModel, TheControllerRunsStopsAndChangesIdles) {
  Object* body = spawn();
  Animator* a = body->get<Animator>();
  body->add<Steps>();
  auto frames = [&](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) world.frame(1.0f / 60.0f);
  };
  frames(0.1f);
  EXPECT_TRUE(a->is_in_state("Idle"));
  a->set_trigger("Run");
  a->set_bool("RunB", true);
  frames(0.5f);
  EXPECT_TRUE(a->is_in_state("Run"));
  a->set_trigger("Idle");
  a->set_bool("RunB", false);
  frames(0.5f);
  EXPECT_TRUE(a->is_in_state("Idle"));

  a->set_trigger("idle3");
  frames(0.5f);
  EXPECT_TRUE(a->is_in_state("Idle")) << "no idle change until the race set-up allows it";
  a->set_bool("Stop Idle Change", false);
  frames(0.5f);
  EXPECT_TRUE(a->is_in_state("Idle 3"));

  a->play("Warming Up");
  frames(3.0f);
  EXPECT_TRUE(a->is_in_state("Idle")) << "the warm-up plays once";
  a->play("Waving");
  a->set_bool("RunB", true);
  frames(0.5f);
  EXPECT_TRUE(a->is_in_state("Run")) << "a held runner leaves its opening pose";
}

}  // namespace
}  // namespace eng::test
