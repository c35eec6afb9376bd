#pragma once
// Texture and material assets: what a renderer's surface looks like. Scripts swap a material's
// textures (an emission map for lit windows) and scroll its main texture's offset.
#include <glm/glm.hpp>
#include <map>
#include <string>

#include "engine/core/asset.hpp"
#include "engine/core/shown_state.hpp"

namespace kb {

// An image file under assets/textures/, or a solid colour when there is no file.
class Texture : public Asset, public Inspectable {
public:
    static constexpr const char* kKind = "texture";
    using Asset::Asset;
    const char* kind() const override { return kKind; }

    const std::string& file() const { return file_; }
    void setFile(std::string f) { file_ = std::move(f); }
    const glm::vec4& color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }
    // Pixels; 0 until the backend has read the file.
    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int w, int h);

    nlohmann::json state() const override;

private:
    std::string file_;
    glm::vec4 color_{1};
    int width_ = 0, height_ = 0;
};

// Texture properties go by name; "_MainTex" is the main texture, the others ("_EmissionMap", ...)
// are kept in a map. Materials are shared: every renderer using one sees its changes.
class Material : public Asset, public Inspectable {
public:
    static constexpr const char* kKind = "material";
    static constexpr const char* kMainTexture = "_MainTex";
    using Asset::Asset;
    const char* kind() const override { return kKind; }

    Texture* mainTexture() const { return mainTexture_; }
    void setMainTexture(Texture* t) { mainTexture_ = t; }
    // Null clears the property.
    void setTexture(const std::string& property, Texture* t);
    Texture* getTexture(const std::string& property) const;
    const std::map<std::string, Texture*>& textures() const { return textures_; }

    const glm::vec2& mainTextureOffset() const { return mainOffset_; }
    void setMainTextureOffset(const glm::vec2& o) { mainOffset_ = o; }
    void setTextureOffset(const std::string& property, const glm::vec2& o);
    glm::vec2 textureOffset(const std::string& property) const;

    const glm::vec4& color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }

    // Units of the object's scale one repeat of the textures covers on a face ([3, 3.5]: a window bay
    // of a building whose box is scaled to metres), so one material fits walls of any size; 0 keeps
    // the mesh's own texture coordinates.
    const glm::vec2& tile() const { return tile_; }
    void setTile(const glm::vec2& t) { tile_ = t; }

    // Window panes the renderer draws on every repeat of the texture coordinates instead of reading
    // an image: the rectangle (x0, y0, x1, y1, in fractions of a repeat) shows `paneColor`, the rest
    // the material's colour. Cheaper per pixel than a picture on a software renderer, and sharp at
    // any distance. All zero: no panes.
    const glm::vec4& panes() const { return panes_; }
    void setPanes(const glm::vec4& p) { panes_ = p; }
    bool hasPanes() const { return panes_.z > panes_.x && panes_.w > panes_.y; }
    const glm::vec4& paneColor() const { return paneColor_; }
    void setPaneColor(const glm::vec4& c) { paneColor_ = c; }

    // {"mainTexture": name, "textures": {"_EmissionMap": name}, "offset": [x, y], "color": [r, g, b, a],
    // "tile": [u, v], "panes": [x0, y0, x1, y1], "paneColor": [r, g, b, a]} (the last three when set)
    nlohmann::json state() const override;

private:
    Texture* mainTexture_ = nullptr;
    std::map<std::string, Texture*> textures_;
    glm::vec2 mainOffset_{0};
    std::map<std::string, glm::vec2> offsets_;  // of the other properties
    glm::vec4 color_{1};
    glm::vec2 tile_{0};
    glm::vec4 panes_{0};
    glm::vec4 paneColor_{0.2f, 0.28f, 0.36f, 1};
};

}  // namespace kb
