#pragma once

// CInspFindTreeSelector: the tree selector of the document view a document
// window shows, for the inspector columns that are made before their window
// has a view. Null while the document has no view bridge yet.

class CTreeSelector;
class QVDocument;

CTreeSelector* CInspFindTreeSelector(QVDocument* document);
