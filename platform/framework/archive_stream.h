// The archive stream: binary serialisation of documents. ArchiveWriter stores,
// ArchiveReader loads; both fail with ArchiveException or FileException.
#pragma once

#include "framework/archive_exception.h"
#include "framework/archive_reader.h"
#include "framework/archive_writer.h"
#include "framework/file_exception.h"
