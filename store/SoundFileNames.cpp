/*
 * Remembers every source placed so far with its current name, and hands out names by trying the
 * source's own name, then numbered variants, against that record. Place adds an entry;
 * TakeNextName renames the newest one, so it needs an earlier Place.
 */
#include "store/SoundFileNames.h"

#include <algorithm>

#include "text/DecimalText.h"

SoundFileNames::Placement SoundFileNames::Place(const std::u16string& source,
                                                const std::u16string& fileName) {
    const std::u16string upperSource = m_system.UpperCase(source);
    for (const Placed& placed : m_placed) {
        if (placed.upperSource == upperSource) {
            // Gives the current name, including one TakeNextName has changed since.
            return {placed.fileName, false};
        }
    }
    const std::u16string name = FreeName(fileName);
    m_placed.push_back({upperSource, fileName, name});
    return {name, true};
}

std::u16string SoundFileNames::TakeNextName() {
    Placed& last = m_placed.back();
    // Keeps the refused name used once the entry below is renamed; otherwise a later source could
    // get it.
    m_taken.push_back(m_system.UpperCase(last.fileName));
    // Numbering starts again from ownName, so after start_2.wav comes start_3.wav, not
    // start_2_2.wav.
    last.fileName = FreeName(last.ownName);
    return last.fileName;
}

std::u16string SoundFileNames::FreeName(const std::u16string& ownName) {
    std::u16string name = ownName;
    for (int number = 2; IsUsed(name); ++number) {
        name = NumberedFileName(ownName, number);
    }
    return name;
}

bool SoundFileNames::IsUsed(const std::u16string& fileName) {
    const std::u16string upper = m_system.UpperCase(fileName);
    const bool placed = std::any_of(m_placed.begin(), m_placed.end(), [&](const Placed& entry) {
        return m_system.UpperCase(entry.fileName) == upper;
    });
    return placed || std::find(m_taken.begin(), m_taken.end(), upper) != m_taken.end();
}

std::u16string NumberedFileName(const std::u16string& fileName, int number) {
    const std::u16string suffix = u"_" + DecimalText(number);
    // With number 2, "a.b.wav" becomes "a.b_2.wav" and ".wav" becomes "_2.wav".
    const size_t dot = fileName.rfind(u'.');
    if (dot == std::u16string::npos) {
        return fileName + suffix;
    }
    return fileName.substr(0, dot) + suffix + fileName.substr(dot);
}
