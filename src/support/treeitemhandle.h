#pragma once

// The handle of a node in the tournament window's navigation tree, as the records below the
// window layer keep it: the opaque identifier of a wxTreeItemId (wxTreeItemId::GetID on the
// way in, wxTreeItemId(handle) on the way out). Null is no node. Keeping it opaque spares
// this layer the GUI headers.
using TreeItemHandle = void*;
