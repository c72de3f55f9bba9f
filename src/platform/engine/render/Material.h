#pragma once
// How a surface is drawn: a shader kind, its main colour and texture, and named colour and float
// properties ("_TintColor", "_Glossiness"). Data only; the windowed renderer reads it.
//
// A material file (materials/skin1.json):
//   {"name": "skin1", "shader": "Standard", "color": [1, 1, 1, 1], "mainTexture": "textures/skin1.png",
//    "colors": {"_TintColor": [1, 1, 1, 0.5]}, "floats": {"_Glossiness": 0.2}}
// Every key is optional; the name defaults to the file name. The windowed renderer reads the shader
// name by its words: "Unlit", "Transparent" (alpha blended), "Additive" (added, the muzzle flash),
// "Outline" (an unlit "_OutlineColor" silhouette seen through walls), "Skybox"; a name it does not
// know is drawn as "Standard" with one error. Loaded files are shared by everyone
// who names them, so a change to one shows everywhere; Renderer::material() gives a private copy.
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace engine {

class Material {
public:
    std::string name;
    std::string shader = "Standard";  // "Standard", "Unlit", "Transparent", "Outline", "Skybox", ...
    Color color = Color::white();     // the "_Color" property
    std::string mainTexture;          // asset path, the "_MainTex" property; empty for none
    std::string assetPath;            // the file it came from; copies keep it

    /// A material file under the assets folder, loaded once per path. On bad input logs an error
    /// naming the file, sets err and returns null.
    static std::shared_ptr<Material> LoadAsset(const std::string& assetPath, std::string& err);
    /// A material made by code, white "Standard".
    static std::shared_ptr<Material> Create(std::string name, std::string shader = "Standard");
    /// An independent copy named "<name> (Instance)".
    std::shared_ptr<Material> Instantiate() const;
    /// Forgets loaded files (tests; materials still held stay valid).
    static void ClearCache();
    /// Forgets the loaded materials that nothing else holds (a low-memory warning); returns how many.
    static int ReleaseUnused();

    /// "_Color" is `color`; any other name is a colour property of its own.
    void SetColor(std::string_view property, Color c);
    /// A property never set reads as clear (0, 0, 0, 0), with a warning once per property.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;
    /// "_Color" always; "_MainTex" with a texture; otherwise whatever has been set.
    bool HasProperty(std::string_view property) const;
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

private:
    void Missing(std::set<std::string, std::less<>>& warned, const char* kind, std::string_view property) const;

    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    // Missing properties already reported.
    mutable std::set<std::string, std::less<>> warnedColors_, warnedFloats_;
};

} // namespace engine
