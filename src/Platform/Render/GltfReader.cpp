// Model::Parse: glTF 2.0 through tinygltf (Debian's libtinygltf-dev), compiled here with its file
// system and image decoding switched off. A model carries its geometry in the file; textures are
// named, not embedded, and the game's texture cache finds them under data/textures. Everything the
// file says is checked before it is used: accessors against their buffers, indices against their
// vertices, joints against the skin, the node tree against loops, so a broken file is an error and
// never a crash.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include "Platform/Render/Model.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <filesystem>
#include <functional>
#include <type_traits>

namespace {
// Applied twice: Primitive holds a part to this many vertices, while Locate lets an accessor hold
// three times as many, since an index list passes through there too. That allows up to 1,048,576
// triangles' worth of indices in a part.
constexpr size_t MaxVertices = 1u << 20; // a model bigger than this is a mistake, not a model

// Walks a parsed glTF document and fills a Model from it. It holds only references, so the
// document and the error string must outlive it. Each bool method returns false with the reason in
// error, and callers pass that straight up. What is read is copied out, so the finished Model
// keeps no pointer into the document.
struct Reader {
    const tinygltf::Model& g;
    std::string& error;

    // Always returns false, so a failed check can report and leave in one statement. A later call
    // overwrites the earlier message, which is why callers return at once.
    bool Fail(const std::string& what) {
        error = what;
        return false;
    }

    // One component of an element: floats (normalised bytes and shorts scaled to [0, 1]), or
    // unsigned integers. False for a component type that cannot be read as such.
    static bool Component(int type, const uint8_t* e, int k, float& v) {
        // Copied with memcpy because the byte offset comes from the file and need not be aligned
        // for a float. The shorts and integers below are read the same way for the same reason.
        if (type == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            std::memcpy(&v, e + 4 * k, 4);
        } else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
            // Maps the whole byte range onto 0 to 1: 0 gives 0, 51 gives 0.2 and 255 gives 1.
            v = e[k] / 255.0f;
        } else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t s;
            std::memcpy(&s, e + 2 * k, 2);
            v = s / 65535.0f;
        } else {
            return false;
        }
        // A float from the file may be NaN or infinite. Refusing it here keeps such values out of
        // the vertices, key times and matrices, where later comparisons and sums would go wrong
        // without notice.
        return std::isfinite(v);
    }
    // The unsigned overload keeps integers exact, unscaled and without a float in between. Floats
    // and signed types are refused, so an index or joint number can never be negative or
    // fractional.
    static bool Component(int type, const uint8_t* e, int k, uint32_t& v) {
        if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
            v = e[k];
        } else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t s;
            std::memcpy(&s, e + 2 * k, 2);
            v = s;
        } else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            std::memcpy(&v, e + 4 * k, 4);
        } else {
            return false;
        }
        return true;
    }

    // Reads an accessor, `width` components an element, as floats or as unsigned integers.
    template <class T> bool Read(int index, int width, std::vector<T>& out, const char* what) {
        // Locate fills these only when it succeeds, so they must not be used after it returns
        // false. The type of out's elements then picks the Component overload, and the result is
        // tightly packed whatever the stride: component k of element i lands at i * width + k. An
        // accessor with no elements gives an empty vector and still succeeds.
        const tinygltf::Accessor* a;
        const uint8_t* data;
        size_t stride, count;
        if (!Locate(index, width, a, data, stride, count, what)) return false;
        out.resize(count * static_cast<size_t>(width));
        for (size_t i = 0; i < count; ++i)
            for (int k = 0; k < width; ++k)
                if (!Component(a->componentType, data + i * stride, k,
                               out[i * static_cast<size_t>(width) + static_cast<size_t>(k)]))
                    return Fail(std::string(what) +
                                (std::is_same_v<T, float>
                                     ? ": components must be finite floats or normalised bytes or shorts"
                                     : ": components must be unsigned integers"));
        return true;
    }
    bool Floats(int index, int width, std::vector<float>& out, const char* what) {
        return Read(index, width, out, what);
    }
    bool Integers(int index, int width, std::vector<uint32_t>& out, const char* what) {
        return Read(index, width, out, what);
    }

    // Turns an accessor number into a pointer, a stride and a count, following accessor to buffer
    // view to buffer and checking each link before it is used. On success, reading width
    // components at data + i * stride stays inside the buffer for every i below count. An index of
    // -1 fails here, which is how a required attribute that is absent becomes an error.
    bool Locate(int index, int width, const tinygltf::Accessor*& a, const uint8_t*& data, size_t& stride,
                size_t& count, const char* what) {
        if (index < 0 || static_cast<size_t>(index) >= g.accessors.size())
            return Fail(std::string(what) + ": no accessor " + std::to_string(index));
        a = &g.accessors[static_cast<size_t>(index)];
        if (a->sparse.isSparse) return Fail(std::string(what) + ": sparse accessors are not read");
        int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a->type));
        if (components != width)
            return Fail(std::string(what) + ": expected " + std::to_string(width) + " components, found " +
                        std::to_string(components));
        int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a->componentType));
        if (size <= 0) return Fail(std::string(what) + ": unknown component type");
        if (a->bufferView < 0 || static_cast<size_t>(a->bufferView) >= g.bufferViews.size())
            return Fail(std::string(what) + ": no buffer view");
        const tinygltf::BufferView& v = g.bufferViews[static_cast<size_t>(a->bufferView)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= g.buffers.size())
            return Fail(std::string(what) + ": no buffer");
        const std::vector<unsigned char>& b = g.buffers[static_cast<size_t>(v.buffer)].data;
        const size_t element = static_cast<size_t>(size) * static_cast<size_t>(width);
        // A stride of 0 means the elements are packed one after another. Otherwise it is the
        // distance between element starts, as when positions and normals are interleaved in one
        // view.
        stride = v.byteStride ? v.byteStride : element;
        count = a->count;
        if (stride < element) return Fail(std::string(what) + ": elements overlap");
        if (count > MaxVertices * 3) return Fail(std::string(what) + ": too many elements");
        // Everything in 64 bits: no sum below can wrap.
        const uint64_t begin = uint64_t(v.byteOffset) + uint64_t(a->byteOffset);
        // The last element needs only its own bytes, not a full stride. Ten positions of 12 bytes
        // at stride 16 need 16 * 9 + 12 = 156 bytes, not 160. An empty accessor needs none, and
        // treating it apart keeps count - 1 from wrapping.
        const uint64_t need = count == 0 ? 0 : uint64_t(stride) * (count - 1) + element;
        // Three separate limits: the elements must end within their view, the view within its
        // buffer, and the elements within the buffer. The first also stops an accessor from
        // reading on into a neighbouring view's bytes.
        if (uint64_t(a->byteOffset) + need > uint64_t(v.byteLength) ||
            uint64_t(v.byteOffset) + uint64_t(v.byteLength) > b.size() || begin + need > b.size())
            return Fail(std::string(what) + ": reaches past its buffer");
        data = b.data() + begin;
        return true;
    }

    // Follows texture to image and gives the bare name, without folder or extension. A missing or
    // out-of-range link gives an empty name rather than an error, so a material without a texture
    // passes. The image's uri is preferred, and its name is used when there is none.
    static std::string TextureName(const tinygltf::Model& g, int texture) {
        if (texture < 0 || static_cast<size_t>(texture) >= g.textures.size()) return "";
        int source = g.textures[static_cast<size_t>(texture)].source;
        if (source < 0 || static_cast<size_t>(source) >= g.images.size()) return "";
        const tinygltf::Image& img = g.images[static_cast<size_t>(source)];
        std::string name = img.uri.empty() ? img.name : img.uri;
        // "textures/wood.png" and "wood" both name data/textures/wood.png.
        return std::filesystem::path(name).stem().string();
    }

    // Keeps the file's order, because primitives refer to materials by position. A colour with the
    // wrong number of components leaves ModelMaterial's default in place. Nothing here fails; the
    // bool only matches the other steps.
    bool Materials(Model& m) {
        for (const tinygltf::Material& src : g.materials) {
            ModelMaterial mat;
            mat.Name = src.name;
            const std::vector<double>& c = src.pbrMetallicRoughness.baseColorFactor;
            if (c.size() == 4)
                mat.BaseColor = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                                 static_cast<float>(c[3])};
            if (src.emissiveFactor.size() == 3)
                mat.Emissive = {static_cast<float>(src.emissiveFactor[0]),
                                static_cast<float>(src.emissiveFactor[1]),
                                static_cast<float>(src.emissiveFactor[2])};
            // Clamped as a double before it is narrowed, so the stored value stays within 0 to 1
            // whatever the file holds.
            mat.Roughness =
                static_cast<float>(std::clamp(src.pbrMetallicRoughness.roughnessFactor, 0.0, 1.0));
            mat.Metallic = static_cast<float>(std::clamp(src.pbrMetallicRoughness.metallicFactor, 0.0, 1.0));
            mat.Texture = TextureName(g, src.pbrMetallicRoughness.baseColorTexture.index);
            mat.NormalMap = TextureName(g, src.normalTexture.index);
            mat.Transparent = src.alphaMode == "BLEND";
            m.Materials.push_back(std::move(mat));
        }
        return true;
    }

    // World matrices of every node; false on a loop or a node with two parents.
    bool NodeMatrices(std::vector<Mat4>& world, std::vector<int>& parent) {
        // Works in two passes: the first records each node's parent and refuses a second one, the
        // second multiplies matrices down from the roots. Nodes may be listed in any order, so a
        // child can come before its parent. The parent list is also what Skin uses to link joints.
        const size_t n = g.nodes.size();
        world.assign(n, Mat4(1.0f));
        parent.assign(n, -1);
        for (size_t i = 0; i < n; ++i)
            for (int c : g.nodes[i].children) {
                if (c < 0 || static_cast<size_t>(c) >= n)
                    return Fail("node " + std::to_string(i) + ": no child " + std::to_string(c));
                // The parent test also catches a node listed twice among the same node's children.
                // A node that is its own child is refused here too, under the same message.
                if (parent[static_cast<size_t>(c)] != -1 || static_cast<size_t>(c) == i)
                    return Fail("node " + std::to_string(c) + " has more than one parent");
                parent[static_cast<size_t>(c)] = static_cast<int>(i);
            }
        std::vector<int> state(n, 0); // 0 not done, 1 in progress, 2 done
        // Climbs to the parent first, then multiplies, and keeps the result so each node is worked
        // out once. The single-parent check alone misses a loop such as 0 to 1 to 0, where each
        // node has just one parent. Here visiting 0 asks for 1, which asks for 0 again while it is
        // still in progress, and that is the failure.
        std::function<bool(size_t)> visit = [&](size_t i) -> bool {
            if (state[i] == 2) return true;
            if (state[i] == 1) return Fail("the node tree has a loop");
            state[i] = 1;
            Mat4 local = LocalMatrix(g.nodes[i]);
            if (parent[i] >= 0) {
                if (!visit(static_cast<size_t>(parent[i]))) return false;
                // The parent's matrix goes on the left, so a point is moved by the node's own
                // transform first and by its ancestors' after.
                world[i] = world[static_cast<size_t>(parent[i])] * local;
            } else {
                world[i] = local;
            }
            state[i] = 2;
            return true;
        };
        for (size_t i = 0; i < n; ++i)
            if (!visit(i)) return false;
        return true;
    }

    // Reads translation, rotation and scale. A part the node leaves out keeps JointPose's default.
    static JointPose LocalPose(const tinygltf::Node& node) {
        JointPose p;
        if (node.translation.size() == 3)
            p.Position = {static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                          static_cast<float>(node.translation[2])};
        // glTF stores a quaternion as x, y, z, w, while the constructor takes w first, hence index
        // 3 in front. Normalizing removes rounding in the file, which would otherwise add scale to
        // the rotation.
        if (node.rotation.size() == 4)
            p.Rotation = glm::normalize(
                Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                     static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
        if (node.scale.size() == 3)
            p.Scale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                       static_cast<float>(node.scale[2])};
        return p;
    }

    // A node gives either a full matrix or separate parts, and a full matrix wins. glTF and glm
    // both store matrices column by column, so the sixteen numbers are copied in order without a
    // transpose.
    static Mat4 LocalMatrix(const tinygltf::Node& node) {
        if (node.matrix.size() == 16) {
            Mat4 m;
            for (int k = 0; k < 16; ++k)
                glm::value_ptr(m)[k] = static_cast<float>(node.matrix[static_cast<size_t>(k)]);
            return m;
        }
        JointPose p = LocalPose(node);
        return PoseMatrix(p.Position, p.Rotation, p.Scale);
    }

    // Turns one primitive into a Mesh and adds it to the model's parts. All attributes are read
    // and checked against each other first, so the loops that build the mesh can index without
    // further tests. Materials must be loaded already, since the material number is checked
    // against them, and a skinned primitive needs the joint count from Skin. The part is added
    // last, so a failed primitive adds none.
    bool Primitive(const tinygltf::Primitive& prim, const Mat4& place, bool skinned, size_t jointCount,
                   Model& m, const std::string& where) {
        // A mode of -1 means the file did not set one, and glTF's default is triangles.
        if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
            return Fail(where + ": only triangle lists are drawn");
        // Gives the accessor number, or -1 when the attribute is absent. Optional attributes test
        // for that before reading; POSITION, and the joints and weights of a skinned mesh, pass it
        // on and fail in Locate.
        auto attr = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        std::vector<float> pos, nrm, uv, weights;
        std::vector<uint32_t> idx, joints;
        if (!Floats(attr("POSITION"), 3, pos, (where + " POSITION").c_str())) return false;
        const size_t n = pos.size() / 3;
        if (n == 0 || n > MaxVertices) return Fail(where + ": no vertices, or too many");
        if (attr("NORMAL") >= 0 && !Floats(attr("NORMAL"), 3, nrm, (where + " NORMAL").c_str())) return false;
        if (attr("TEXCOORD_0") >= 0 && !Floats(attr("TEXCOORD_0"), 2, uv, (where + " TEXCOORD_0").c_str()))
            return false;
        if ((!nrm.empty() && nrm.size() != pos.size()) || (!uv.empty() && uv.size() / 2 != n))
            return Fail(where + ": its attributes have different vertex counts");
        if (prim.indices >= 0) {
            if (!Integers(prim.indices, 1, idx, (where + " indices").c_str())) return false;
        } else {
            // Without an index list the vertices are taken in order, three to a triangle, so 6
            // vertices give indices 0 to 5 and two triangles. The checks below then cover both
            // cases.
            idx.resize(n);
            for (size_t i = 0; i < n; ++i)
                idx[i] = static_cast<uint32_t>(i);
        }
        if (idx.size() % 3) return Fail(where + ": the index count is not a whole number of triangles");
        for (uint32_t i : idx)
            if (i >= n) return Fail(where + ": an index points past the vertices");
        // Skinned vertices carry exactly four joint numbers and four weights each, side by side.
        // Joint numbers are positions in the skin's joint list, not node numbers, so they are
        // checked against jointCount.
        if (skinned) {
            if (!Integers(attr("JOINTS_0"), 4, joints, (where + " JOINTS_0").c_str()) ||
                !Floats(attr("WEIGHTS_0"), 4, weights, (where + " WEIGHTS_0").c_str()))
                return false;
            if (joints.size() != n * 4 || weights.size() != n * 4)
                return Fail(where + ": its joints and weights do not match its vertices");
            for (uint32_t j : joints)
                if (j >= jointCount) return Fail(where + ": a vertex names a joint the skin does not have");
        }

        auto mesh = std::make_shared<Mesh>();
        mesh->Name = m.Name + "/" + where;
        mesh->Vertices.resize(n);
        // Normals need the inverse transpose to stay at right angles to the surface under uneven
        // scale. With x doubled, a normal along (1, 1, 0) becomes (0.5, 1, 0) rather than (2, 1,
        // 0), and is then brought back to unit length.
        const glm::mat3 normalPlace = glm::transpose(glm::inverse(glm::mat3(place)));
        for (size_t i = 0; i < n; ++i)
            mesh->Vertices[i] = Vec3(place * Vec4(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], 1));
        if (!nrm.empty()) {
            mesh->Normals.resize(n);
            for (size_t i = 0; i < n; ++i)
                mesh->Normals[i] =
                    Vectors::Normalized(normalPlace * Vec3(nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2]));
        }
        if (!uv.empty()) {
            mesh->UVs.resize(n);
            for (size_t i = 0; i < n; ++i)
                mesh->UVs[i] = {uv[2 * i], uv[2 * i + 1]};
        }
        mesh->Indices = std::move(idx);
        // A placement that mirrors turns the triangles inside out.
        if (glm::determinant(glm::mat3(place)) < 0)
            for (size_t i = 0; i + 2 < mesh->Indices.size(); i += 3)
                std::swap(mesh->Indices[i + 1], mesh->Indices[i + 2]);
        // Runs after the swap above, so that normals worked out from the triangles see their final
        // winding.
        if (mesh->Normals.empty()) mesh->RecalculateNormals();
        if (skinned) {
            mesh->Joints.resize(n);
            mesh->Weights.resize(n);
            for (size_t i = 0; i < n; ++i) {
                Vec4 w(weights[4 * i], weights[4 * i + 1], weights[4 * i + 2], weights[4 * i + 3]);
                // Weights are scaled to sum to 1, so a vertex is not shrunk or stretched when its
                // joints' matrices are blended: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). When
                // the sum is next to nothing, dividing would blow up, so the vertex follows its
                // first joint fully.
                float sum = w.x + w.y + w.z + w.w;
                mesh->Weights[i] = sum > 1e-6f ? w / sum : Vec4(1, 0, 0, 0);
                for (int k = 0; k < 4; ++k)
                    mesh->Joints[i][k] = static_cast<uint8_t>(joints[4 * i + static_cast<size_t>(k)]);
            }
        }
        // A negative number means no material and is stored as -1. Otherwise it must name one that
        // Materials has loaded.
        int material = prim.material;
        if (material >= static_cast<int>(m.Materials.size()))
            return Fail(where + ": no material " + std::to_string(material));
        m.Parts.push_back({std::move(mesh), material < 0 ? -1 : material});
        return true;
    }

    // Fills the model's joints in the skin's own order, which is the order the vertices' joint
    // numbers and the clips refer to. It needs the parent list from NodeMatrices.
    bool Skin(const tinygltf::Skin& skin, const std::vector<int>& parent, Model& m) {
        if (skin.joints.empty() || skin.joints.size() > static_cast<size_t>(Model::MaxJoints))
            return Fail("the skin has no joints or more than " + std::to_string(Model::MaxJoints));
        // Maps a node number to its place in the skin, or -1 for a node that is not a joint. With
        // joints {7, 3}, entry 7 holds 0 and entry 3 holds 1. An entry already set means the skin
        // lists that node twice.
        std::vector<int> jointOf(g.nodes.size(), -1);
        for (size_t k = 0; k < skin.joints.size(); ++k) {
            int node = skin.joints[k];
            if (node < 0 || static_cast<size_t>(node) >= g.nodes.size() ||
                jointOf[static_cast<size_t>(node)] >= 0)
                return Fail("the skin names a missing or repeated joint node");
            jointOf[static_cast<size_t>(node)] = static_cast<int>(k);
        }
        std::vector<float> ibm;
        // These matrices are optional. Without them each joint keeps ModelJoint's default
        // InverseBind; when given there must be one per joint, or the copy below would read past
        // the end.
        if (skin.inverseBindMatrices >= 0) {
            if (!Floats(skin.inverseBindMatrices, 16, ibm, "inverse bind matrices")) return false;
            if (ibm.size() != skin.joints.size() * 16)
                return Fail("inverse bind matrices: one per joint expected");
        }
        m.Joints.resize(skin.joints.size());
        for (size_t k = 0; k < skin.joints.size(); ++k) {
            const tinygltf::Node& node = g.nodes[static_cast<size_t>(skin.joints[k])];
            ModelJoint& j = m.Joints[k];
            j.Name = node.name;
            JointPose p = LocalPose(node);
            j.Position = p.Position;
            j.Rotation = p.Rotation;
            j.Scale = p.Scale;
            if (!ibm.empty())
                std::memcpy(glm::value_ptr(j.InverseBind), ibm.data() + 16 * k, 16 * sizeof(float));
            // The parent is translated from a node number to a joint number. A joint at the top of
            // the tree, or under a node that is not a joint, gets -1 and counts as a root.
            int par = parent[static_cast<size_t>(skin.joints[k])];
            j.Parent = par >= 0 ? jointOf[static_cast<size_t>(par)] : -1;
            // The pose is worked out in one pass from the roots, so parents must come first.
            if (j.Parent >= static_cast<int>(k))
                return Fail("joint '" + j.Name + "' comes before its parent");
        }
        return true;
    }

    // Makes one ModelClip per animation, in file order. Channels that move no joint are passed
    // over, so a clip can end up with no channels and is still added. For a model without a skin
    // every entry of jointOfNode is -1, and all its channels are skipped this way.
    bool Clips(const std::vector<int>& jointOfNode, Model& m) {
        for (const tinygltf::Animation& anim : g.animations) {
            ModelClip clip;
            clip.Name = anim.name;
            for (const tinygltf::AnimationChannel& ch : anim.channels) {
                if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= jointOfNode.size() ||
                    jointOfNode[static_cast<size_t>(ch.target_node)] < 0)
                    continue; // moves something that is not a joint: nothing of ours to move
                if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= anim.samplers.size())
                    return Fail("clip '" + anim.name + "': no sampler " + std::to_string(ch.sampler));
                const tinygltf::AnimationSampler& s = anim.samplers[static_cast<size_t>(ch.sampler)];
                ModelClip::Channel out;
                out.Joint = jointOfNode[static_cast<size_t>(ch.target_node)];
                int width;
                if (ch.target_path == "translation") {
                    out.Target = ModelClip::Path::Translation;
                    width = 3;
                } else if (ch.target_path == "rotation") {
                    out.Target = ModelClip::Path::Rotation;
                    width = 4;
                } else if (ch.target_path == "scale") {
                    out.Target = ModelClip::Path::Scale;
                    width = 3;
                } else {
                    continue; // morph weights: not drawn
                }
                std::vector<float> values;
                const std::string what = "clip '" + anim.name + "'";
                if (!Floats(s.input, 1, out.Times, what.c_str()) ||
                    !Floats(s.output, width, values, what.c_str()))
                    return false;
                const size_t keys = out.Times.size();
                // A cubic spline stores three values per key (incoming tangent, value, outgoing
                // tangent); the other modes store one. A rotation with 5 cubic keys must therefore
                // hold 5 * 3 * 4 = 60 floats.
                const size_t per = s.interpolation == "CUBICSPLINE" ? 3 : 1;
                if (keys == 0 || values.size() != keys * per * static_cast<size_t>(width))
                    return Fail(what + ": its times and values do not match");
                // Equal neighbouring times are allowed; only a step back is refused. The order
                // also makes the last key the latest one, which the clip's length below relies on.
                for (size_t k = 1; k < keys; ++k)
                    if (out.Times[k] < out.Times[k - 1]) return Fail(what + ": its key times go backwards");
                out.Values.resize(keys);
                for (size_t k = 0; k < keys; ++k) {
                    // A cubic key's value sits between its two tangents; lines between keys are
                    // close enough for the game's clips.
                    const float* v =
                        values.data() + (k * per + (per == 3 ? 1 : 0)) * static_cast<size_t>(width);
                    // Rotations keep the file's x, y, z, w order inside the Vec4, unlike the
                    // w-first constructor in LocalPose. Translations and scales leave the fourth
                    // number at 0.
                    out.Values[k] = width == 4 ? Vec4(v[0], v[1], v[2], v[3]) : Vec4(v[0], v[1], v[2], 0);
                }
                // The clip lasts as long as its longest channel: channels ending at 1.0 and 1.5
                // seconds give 1.5.
                clip.Length = std::max(clip.Length, out.Times.back());
                clip.Channels.push_back(std::move(out));
            }
            m.Clips.push_back(std::move(clip));
        }
        return true;
    }

    // The order of steps matters: materials before primitives, node parents before the skin, and
    // the skin before skinned primitives and clips, as each checks its numbers against what came
    // before. On failure the model is left half filled and must be thrown away, as Parse does.
    bool Read(Model& m) {
        if (!Materials(m)) return false;
        std::vector<Mat4> world;
        std::vector<int> parent;
        if (!NodeMatrices(world, parent)) return false;
        // One skin per model: the first one a mesh uses.
        int skinIndex = -1;
        for (const tinygltf::Node& node : g.nodes)
            if (node.mesh >= 0 && node.skin >= 0) {
                skinIndex = node.skin;
                break;
            }
        // Sized to all nodes even without a skin, so Clips can look up any node the file names.
        std::vector<int> jointOfNode(g.nodes.size(), -1);
        if (skinIndex >= 0) {
            if (static_cast<size_t>(skinIndex) >= g.skins.size())
                return Fail("no skin " + std::to_string(skinIndex));
            if (!Skin(g.skins[static_cast<size_t>(skinIndex)], parent, m)) return false;
            const tinygltf::Skin& skin = g.skins[static_cast<size_t>(skinIndex)];
            for (size_t k = 0; k < skin.joints.size(); ++k)
                jointOfNode[static_cast<size_t>(skin.joints[k])] = static_cast<int>(k);
        }
        // A mesh used by several nodes is read once per node, giving each its own part with that
        // node's placement built into the vertices.
        for (size_t i = 0; i < g.nodes.size(); ++i) {
            const tinygltf::Node& node = g.nodes[i];
            if (node.mesh < 0) continue;
            if (static_cast<size_t>(node.mesh) >= g.meshes.size())
                return Fail("node " + node.name + ": no mesh");
            const bool skinned = node.skin >= 0;
            if (skinned && node.skin != skinIndex)
                return Fail("a model has one skin; node " + node.name + " uses another");
            const tinygltf::Mesh& mesh = g.meshes[static_cast<size_t>(node.mesh)];
            // A skinned mesh is placed by its joints, not by its node.
            const Mat4 place = skinned ? Mat4(1.0f) : world[i];
            for (size_t p = 0; p < mesh.primitives.size(); ++p)
                if (!Primitive(mesh.primitives[p], place, skinned, m.Joints.size(), m,
                               "mesh '" + mesh.name + "' part " + std::to_string(p)))
                    return false;
        }
        if (m.Parts.empty()) return Fail("it holds no mesh");
        if (!Clips(jointOfNode, m)) return false;

        // Joins all parts into one mesh, in part order. Joints, weights and materials are not
        // carried over, so it holds the shape before any joint moves it.
        auto whole = std::make_shared<Mesh>();
        whole->Name = m.Name;
        for (const ModelPart& part : m.Parts) {
            const Mesh& src = *part.Geometry;
            const auto base = static_cast<uint32_t>(whole->Vertices.size());
            whole->Vertices.insert(whole->Vertices.end(), src.Vertices.begin(), src.Vertices.end());
            whole->Normals.insert(whole->Normals.end(), src.Normals.begin(), src.Normals.end());
            // A part without UVs is padded with zeros, so the list stays as long as the vertex
            // list and later parts' UVs still line up with their vertices.
            if (src.UVs.size() == src.Vertices.size())
                whole->UVs.insert(whole->UVs.end(), src.UVs.begin(), src.UVs.end());
            else
                whole->UVs.resize(whole->Vertices.size(), Vec2{0, 0});
            // Each part counts its vertices from 0, so its indices move up by the vertices already
            // joined: after a part with 4 vertices, index 2 of the next becomes 6.
            for (uint32_t i : src.Indices)
                whole->Indices.push_back(base + i);
        }
        m.Whole = std::move(whole);
        return true;
    }
};
} // namespace

// Returns the model, or null with the reason in error. The bytes are needed only during the call.
// At least four are required because the binary form is told from the JSON form by its first four.
std::shared_ptr<Model> Model::Parse(const uint8_t* data, size_t size, std::string name, std::string& error) {
    error.clear();
    if (!data || size < 4) {
        error = "not a glTF file";
        return nullptr;
    }
    // The loader is given the length as an unsigned int, so a larger size would be cut short by
    // the cast below.
    if (size > 0xffffffffu) {
        error = "too big";
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string warn;
    bool ok;
    // Loading never touches the disk: buffers must be in the file.
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string&, void*) { return false; };
    fs.ExpandFilePath = [](const std::string& p, void*) { return p; };
    fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* err, const std::string& p, void*) {
        if (err) *err = "the model reads only what is in its file, not " + p;
        return false;
    };
    fs.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
        return false;
    };
    loader.SetFsCallbacks(fs);
    if (std::memcmp(data, "glTF", 4) == 0)
        ok = loader.LoadBinaryFromMemory(&g, &error, &warn, data, static_cast<unsigned>(size), "");
    else
        ok = loader.LoadASCIIFromString(&g, &error, &warn, reinterpret_cast<const char*>(data),
                                        static_cast<unsigned>(size), "");
    if (!ok) {
        if (error.empty()) error = "not a glTF file";
        // Trailing newlines and spaces are trimmed so the loader's message reads as one line like
        // Reader's own.
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        return nullptr;
    }
    auto m = std::make_shared<Model>();
    // Set before reading, because every mesh is named after the model.
    m->Name = std::move(name);
    Reader r{g, error};
    if (!r.Read(*m)) return nullptr;
    return m;
}
