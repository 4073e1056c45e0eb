#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/**
    Reads the processor's state chunk defensively. A host hands over whatever a project file holds, so
    nothing here trusts a size, a count or a nesting depth inside the data: text nested deeper than
    maxXmlDepth, document type declarations and value-tree streams whose counts exceed the bytes left are
    refused before anything is allocated for them.
*/
namespace StateChunk
{
/** Deepest element nesting accepted in a chunk's XML text; the product's own chunks use three levels. */
constexpr int maxXmlDepth = 64;
/** Deepest nesting of trees and arrays accepted in a binary value-tree stream. */
constexpr int maxStreamDepth = 64;

/** The XML element of a binary XML chunk (magic number, length, UTF-8 text), or nullptr when the data
    holds none, is too deeply nested or declares a document type. Behaves like
    juce::AudioProcessor::getXmlFromBinary on everything the product writes. */
std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

/** True when the element nesting of the XML text stays within maxDepth, it declares no document type,
    holds no processing instruction inside an element (where the parser stops moving) and no attribute
    value whose entities times its length pass 16 MB (the parser copies the value once per entity), nor
    an element of more than 4096 attributes (reached by index through a list). Counts conservatively:
    it never reports less nesting than the framework's parser would follow. */
bool isXmlTextSafeToParse (const juce::String& text, int maxDepth = maxXmlDepth);

/** The tree of a binary value-tree stream (the framework's ValueTree::writeToStream format), read with
    every count and size checked against the bytes remaining. Invalid when the stream is malformed,
    nested deeper than maxStreamDepth or its root type is not rootType. */
juce::ValueTree readValueTreeStream (const void* data, int sizeInBytes, const juce::Identifier& rootType);

/** False when a parameter entry (any direct child with an "id", as the value-tree state binds them)
    holds a "value" that is not a finite number. */
bool hasFiniteParameterValues (const juce::ValueTree& tree);

/** False when the bytes are not well-formed UTF-8 up to size or the first zero byte. The framework's
    text iterators step over a truncated sequence's terminator and read on past the end. */
bool isValidUtf8 (const void* data, size_t size);

/** False when the framework's number conversions (getIntValue, getLargeIntValue, getDoubleValue) would
    overflow on the text: an exponent beyond the int range, or the most negative int or int64. */
bool isNumberTextSafe (const juce::String& text);

/** A tree built from outside data may replace a state tree: finite parameter values, and every text
    anywhere in it (properties, array elements, children, nested to any depth) safe to convert. */
bool isUsableStateTree (const juce::ValueTree& tree);
} // namespace StateChunk
