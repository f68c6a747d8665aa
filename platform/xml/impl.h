// The pugixml side of the document object model; included only by the files of this folder.
#pragma once

#include <pugixml.hpp>
#include <string>

#include "xml/dom.h"

namespace xml {

struct DocumentImpl {
  pugi::xml_document doc;
  // The XML declaration as the loaded text wrote it, kept for the node it belongs to so that a
  // serialised template keeps its exact declaration.
  pugi::xml_node_struct* loadedDeclaration = nullptr;
  std::string declarationText;

  void Clear() {
    doc.reset();
    loadedDeclaration = nullptr;
    declarationText.clear();
  }

  Node Wrap(pugi::xml_node node);
  Node Wrap(pugi::xml_attribute attribute, pugi::xml_node owner);
  Node Wrap(const pugi::xpath_node& found);

  static pugi::xml_node NodeOf(const Node& node);  // empty for attributes and null handles
  static pugi::xml_attribute AttributeOf(const Node& node);
  static pugi::xml_node OwnerOf(const Node& node);  // an attribute's element
  static DocumentImpl* ImplOf(const Node& node) { return node.doc_; }
};

}  // namespace xml
