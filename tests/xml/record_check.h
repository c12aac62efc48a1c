#pragma once

// An outside check of XmlDocument's element records against its text, for tests and the
// fuzz target.

#include <array>
#include <string>
#include <vector>

#include "xml/xml_document.h"

namespace kelvane {

// Empty when every record describes its element's text exactly and the links describe the
// nesting in text order; otherwise what is wrong first.
std::string CheckRecords(const XmlDocument& document);

// The elements in document order, each as start, length, start tag length, end tag length
// and depth: two documents with the same text and the same nesting have the same shape,
// however their records were made.
std::vector<std::array<int, 5>> Shape(const XmlDocument& document);

}  // namespace kelvane
