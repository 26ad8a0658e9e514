// ge::LabelTextFormatter: layout passes over a label's UTF-16 string. Positions are worked out in
// pixels and stored in points. Main thread only.
#include "2d/labels/LabelTextFormatter.h"

#include <algorithm>
#include <vector>

#include "2d/labels/FontAtlas.h"
#include "2d/labels/Label.h"
#include "base/Log.h"
#include "base/Utf8.h"

namespace ge {

namespace {

// Lays out a label's text in passes that share its string, letter records and content size. The
// first pass walks a pen over the string and records a position for each placed letter. The
// wrapping pass measures those records and rewrites the string with line feeds, which leaves the
// records out of step until the first pass runs again. The alignment pass then moves whole lines
// sideways. Both later passes index the records by string position and stop at the show count, so
// they need a finished first pass.
void labelFormatterAppend(std::vector<char16_t>& to, std::vector<char16_t>& word) {
    to.insert(to.end(), word.begin(), word.end());
    word.clear();
}

} // namespace

bool LabelTextFormatter::createStringSprites(Label* theLabel) {
    theLabel->limitShowCount = 0;
    const std::u16string& text = theLabel->currentUTF16String;
    const size_t stringLength = text.length();
    if (stringLength == 0) return false;
    FontAtlas* atlas = theLabel->fontAtlas;
    if (!atlas) return false;

    const float scale = theLabel->contentScale();
    const float lineHeight = theLabel->commonLineHeight;
    float totalHeight = lineHeight * theLabel->currNumLines;
    float longestLine = 0;
    float nextFontPositionX = 0;
    float nextFontPositionY = totalHeight;
    if (theLabel->labelHeight > 0) {
        const float labelHeightPixel = theLabel->labelHeight * scale;
        if (totalHeight > labelHeightPixel && lineHeight > 0) {
            // Only whole lines count towards the height. With a line height of 20, three lines and
            // a label 50 pixels high, two lines fit and totalHeight drops from 60 to 40. The pen
            // then starts at 50 for TOP, 45 for CENTER and 40 for BOTTOM, and in each case the
            // second feed takes it below 20 and ends the loop.
            const int numLines = static_cast<int>(labelHeightPixel / lineHeight);
            totalHeight = numLines * lineHeight;
        }
        switch (theLabel->vAlignment) {
        case TextVAlignment::TOP: nextFontPositionY = labelHeightPixel; break;
        case TextVAlignment::CENTER: nextFontPositionY = (labelHeightPixel + totalHeight) / 2.0f; break;
        case TextVAlignment::BOTTOM: nextFontPositionY = totalHeight; break;
        default: nextFontPositionY = lineHeight * theLabel->currNumLines; break;
        }
    }

    const bool clip = theLabel->currentLabelType == Label::LabelType::TTF && theLabel->clipEnabled_;
    int clipTop = 0;
    int clipBottom = 0;
    int lineIndex = 0;
    bool lineStart = true;

    FontLetterDefinition tempDefinition;
    int charXOffset = 0;
    int charYOffset = 0;
    int charAdvance = 0;
    bool lastFound = false;
    for (size_t i = 0; i < stringLength; ++i) {
        const char16_t c = text[i];
        lastFound = atlas->getLetterDefinitionForChar(c, tempDefinition);
        if (lastFound) {
            charXOffset = static_cast<int>(tempDefinition.offsetX);
            charYOffset = static_cast<int>(tempDefinition.offsetY);
            charAdvance = tempDefinition.xAdvance;
        } else {
            charXOffset = -1;
            charYOffset = -1;
            charAdvance = -1;
        }

        if (c == u'\n') {
            // A line feed gets a record too, so that a record's index stays equal to its
            // character's index in the string, which multilineText and alignText rely on.
            theLabel->recordPlaceholderInfo(static_cast<int>(i));
            nextFontPositionY -= lineHeight;
            if (nextFontPositionY < lineHeight) break;  // no room for another whole line
            ++lineIndex;
            lineStart = true;
            nextFontPositionX = 0;
            continue;
        }

        // clipTop comes from the first line alone, while clipBottom starts afresh on each line and
        // so ends with the value of the last line that has a letter of some height. Letters
        // without height are passed over and do not use up lineStart.
        if (clip && tempDefinition.height > 0) {
            if (lineStart) {
                lineStart = false;
                clipBottom = tempDefinition.clipBottom;
                if (lineIndex == 0) clipTop = charYOffset;
            } else {
                clipBottom = std::min(clipBottom, tempDefinition.clipBottom);
                if (lineIndex == 0) clipTop = std::min(clipTop, charYOffset);
            }
        }

        const int kerning = theLabel->horizontalKerningAt(i);
        const Vec2 position((nextFontPositionX + charXOffset + kerning) / scale,
                            (nextFontPositionY - charYOffset) / scale);
        if (!theLabel->recordLetterInfo(position, tempDefinition, static_cast<int>(i))) {
            logWarning("WARNING: can't find letter definition in font file for letter: %c", static_cast<int>(c));
            // A refused letter leaves the pen where it is and takes no width.
            continue;
        }
        // A font file's kerning may be near the int range: summed as floats, it cannot overflow.
        const float advanced = nextFontPositionX + static_cast<float>(kerning) + static_cast<float>(charAdvance);
        // The width is taken before the additional kerning, so no spacing trails the last letter.
        // Two advances of 10 with an additional kerning of 2 give 22, not 24.
        longestLine = std::max(longestLine, advanced);
        nextFontPositionX = advanced + theLabel->additionalKerning;
    }

    // A last letter whose image is wider than its advance widens the text; a missing last letter
    // corrects nothing (its record still holds an earlier letter's width).
    const float lastWidth = tempDefinition.width * scale;
    Size size;
    if (lastFound && charAdvance < lastWidth) {
        // With a longest line of 100, an advance of 8 and an image 11 pixels wide, the width
        // becomes 103.
        size.width = longestLine - charAdvance + lastWidth;
    } else {
        size.width = longestLine;
    }
    size.height = theLabel->labelHeight > 0 ? theLabel->labelHeight * scale : totalHeight;

    if (clip) {
        // The cut is rounded down to whole points before it returns to pixels. At scale 2, clipTop
        // 5 and clipBottom 4 make 4.5 points, so 4 points or 8 pixels go. The letters then move
        // down by clipBottom alone, since the space cut at the top lies above them.
        size.height -= scale * static_cast<int>((clipTop + clipBottom) / scale);
        for (int i = 0; i < theLabel->limitShowCount; ++i) {
            theLabel->lettersInfo[static_cast<size_t>(i)].position.y -= clipBottom / scale;
        }
    }
    theLabel->setContentSize(Size(size.width / scale, size.height / scale));
    return true;
}

// Finished text gathers in multilineString and the word in progress in lastWord, so that a word
// which turns out too wide can still be moved to the next line. Widths come from the recorded
// positions, multiplied by the horizontal scale.
bool LabelTextFormatter::multilineText(Label* theLabel) {
    const int limit = theLabel->limitShowCount;
    const std::u16string strWhole = theLabel->currentUTF16String;
    std::vector<char16_t> multilineString;
    multilineString.reserve(static_cast<size_t>(limit));
    std::vector<char16_t> lastWord;
    lastWord.reserve(25);

    bool isStartOfLine = false;
    bool isStartOfWord = false;
    float startOfLine = -1;
    float startOfWord = -1;
    const float scaleX = theLabel->getScaleX();
    const float lineWidth = static_cast<float>(theLabel->maxLineWidth);
    const bool breakLineWithoutSpace = theLabel->lineBreakWithoutSpaces;

    int skip = 0;
    for (int j = 0; j + skip < limit; ++j) {
        int index = j + skip;
        // Invalid letters take no space; a line feed among them ends the word and the line.
        while (index < limit && !theLabel->lettersInfo[static_cast<size_t>(index)].def.validDefinition) {
            if (strWhole[static_cast<size_t>(index)] == u'\n') {
                trimTrailingWhitespace(lastWord);
                lastWord.push_back(u'\n');
                labelFormatterAppend(multilineString, lastWord);
                isStartOfWord = false;
                isStartOfLine = false;
                startOfWord = -1;
                startOfLine = -1;
            }
            // skip keeps counting what was passed over, so j + skip remains the string index.
            // Invalid letters other than line feeds are not copied to the new string.
            ++index;
            ++skip;
        }
        if (index >= limit) break;

        const char16_t character = strWhole[static_cast<size_t>(index)];
        const Label::LetterInfo& info = theLabel->lettersInfo[static_cast<size_t>(index)];
        if (!isStartOfWord) {
            startOfWord = info.position.x * scaleX;
            isStartOfWord = true;
        }
        if (!isStartOfLine) {
            startOfLine = startOfWord;
            isStartOfLine = true;
        }

        // Whitespace closes the word and goes out with it, without a width test, so it can hang
        // past the limit.
        if (isUnicodeWhitespace(character)) {
            lastWord.push_back(character);
            labelFormatterAppend(multilineString, lastWord);
            isStartOfWord = false;
            startOfWord = -1;
            continue;
        }

        if (!lastWord.empty() && isCjkCharacter(lastWord.back()) && !isCjkCharacter(character)) {
            labelFormatterAppend(multilineString, lastWord);
            lastWord.push_back(character);
            isStartOfWord = false;
            startOfWord = -1;
            continue;
        }

        const float posRight = (info.position.x + info.contentSize.width) * scaleX;
        if (posRight - startOfLine <= lineWidth) {
            lastWord.push_back(character);
            continue;
        }

        if (breakLineWithoutSpace || isCjkCharacter(character)) {
            trimTrailingWhitespace(lastWord);
            // Stepping j back makes the loop visit this letter again as the start of a new line.
            // With lastWord empty the letter must be taken at once: one 30 wide under a limit of
            // 20 would never fit, and stepping back would repeat forever.
            if (lastWord.empty()) {
                lastWord.push_back(character);  // alone on this line
            } else {
                --j;  // starts the next line
            }
            lastWord.push_back(u'\n');
            labelFormatterAppend(multilineString, lastWord);
            isStartOfWord = false;
            isStartOfLine = false;
            startOfWord = -1;
            startOfLine = -1;
        } else {
            lastWord.push_back(character);
            // The word moves down whole, so the spaces before the break are dropped. If nothing
            // but spaces came before it, no line feed is added and the word runs past the limit.
            if (lastIndexNotEqualTo(multilineString, u' ') != -1) {
                trimTrailingWhitespace(multilineString);
            } else {
                multilineString.clear();
            }
            if (!multilineString.empty()) multilineString.push_back(u'\n');
            // startOfWord is kept, so the next letter measures the new line from the moved word's
            // first letter. With letters 10 wide and a limit of 100, the d of "hello world" ends
            // at 110; the feed goes after "hello" and the new line is measured from 60.
            isStartOfLine = false;
            startOfLine = -1;
        }
    }
    labelFormatterAppend(multilineString, lastWord);

    theLabel->currentUTF16String.assign(multilineString.begin(), multilineString.end());
    // The line count and the kernings belong to the string, and createStringSprites reads both
    // when it runs again.
    theLabel->computeStringNumLines();
    theLabel->computeHorizontalKernings(theLabel->currentUTF16String);
    return true;
}

bool LabelTextFormatter::alignText(Label* theLabel) {
    const int limit = theLabel->limitShowCount;
    const std::u16string& strWhole = theLabel->currentUTF16String;
    const Size& content = theLabel->Node::getContentSize();
    // The content is widened first, because the shifts below are measured against it. A line
    // ending at 60 in a label 100 wide moves by 20 when centred and by 40 when right-aligned.
    if (static_cast<float>(theLabel->labelWidth) > content.width) {
        theLabel->setContentSize(Size(static_cast<float>(theLabel->labelWidth), content.height));
    }
    const float contentWidth = theLabel->Node::getContentSize().width;

    int i = 0;
    int lineNumber = 0;
    std::vector<char16_t> lastLine;
    for (int ctr = 0; ctr <= limit && static_cast<size_t>(ctr) <= strWhole.length(); ++ctr) {
        // The step past the last character reads as 0 and closes the last line as a line feed
        // would.
        const char16_t currentChar = static_cast<size_t>(ctr) < strWhole.length() ? strWhole[static_cast<size_t>(ctr)] : 0;
        if (currentChar != u'\n' && currentChar != 0) {
            lastLine.push_back(currentChar);
            continue;
        }
        const int lineLength = static_cast<int>(lastLine.size());
        if (lineLength == 0) {
            ++lineNumber;
            continue;
        }
        // i counts the letters of earlier lines and lineNumber the feeds before this one, so their
        // sum is where the line starts. In "ab\ncd" the second line has i 2 and lineNumber 1: it
        // starts at 3 and its last letter is at 4.
        const int lastIndex = i + lineLength - 1 + lineNumber;
        if (lastIndex >= 0 && lastIndex < limit) {
            const Label::LetterInfo& info = theLabel->lettersInfo[static_cast<size_t>(lastIndex)];
            // The last letter's right edge stands for that of the whole line, so a line ending in
            // an invalid letter is not moved.
            if (info.def.validDefinition) {
                const float lineRight = info.position.x + info.contentSize.width;
                float shift = 0;
                switch (theLabel->hAlignment) {
                case TextHAlignment::CENTER: shift = contentWidth / 2.0f - lineRight / 2.0f; break;
                case TextHAlignment::RIGHT: shift = contentWidth - lineRight; break;
                default: break;
                }
                if (shift != 0) {
                    for (int j = 0; j < lineLength; ++j) {
                        const int index = i + j + lineNumber;
                        if (index >= 0 && index < limit) theLabel->lettersInfo[static_cast<size_t>(index)].position.x += shift;
                    }
                }
            }
        }
        i += lineLength;
        ++lineNumber;
        lastLine.clear();
    }
    return true;
}

} // namespace ge
