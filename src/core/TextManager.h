#pragma once
#include "core/SingletonGameObject.h"
#include "data/records/Constants.h"

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

// The two text tables: the built-in local table (texts needed before content is downloaded)
// and the bundle table from the Scripts package. An absent code reads as the empty text.
class TextManager : public SingletonGameObject<TextManager> {
    NM_TYPE(TextManager)
public:
    // Built-in resource `filePath` + "/" + `systemLanguage` ("Scripts/Korean", "STRING_LOCAL").
    void LoadLocalTextFile(const std::string& filePath, const std::string& systemLanguage);
    // Text file `path` + `extension` from a loaded content package.
    void LoadBundleTextFile(kBUNDLE bundleName, const std::string& path, const std::string& extension);
    void LoadBundleTextFile(std::string_view bundleName, const std::string& path, const std::string& extension);

    const std::string& GetLocalText(int code) const;
    const std::string& GetBundleText(int code) const;
    const std::string& GetText(int code) const { return GetLocalText(code); }
    // The text of a code drawn uniformly from min..max (inclusive); empty when that code is absent.
    const std::string& GetRandomLocalText(int min, int max) const;
    const std::string& GetRandomBundleText(int min, int max) const;

    // Adds a table's rows (a JSON array of {"INDEX", "STRING"}); returns the rows added. A code
    // already in the table keeps its first text (logged once per file).
    static size_t AddRows(std::map<int, std::string>& table, std::string_view jsonText, std::string_view where);
    // `text` with "{0}", "{1}", ... replaced by the arguments, and each two-form particle
    // ("을(를)", ...) fitted to the word before it.
    static std::string Format(std::string text, std::initializer_list<std::string> args);
    size_t LocalCount() const { return m_DicLocalText.size(); }
    size_t BundleCount() const { return m_DicBundleText.size(); }

    void DisposeObject() override;

private:
    std::map<int, std::string> m_DicLocalText;
    std::map<int, std::string> m_DicBundleText;
};
