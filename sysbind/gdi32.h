// gdi32.dll and msimg32.dll: device contexts, bitmaps, fonts, brushes, pens,
// regions, metafiles, text measurement and alpha blending.
#pragma once

#include "sysbind/library.h"

namespace sysbind {

extern Library gdi32;
extern Library msimg32;

// Device contexts and their state.
extern Export<decltype(&::CreateCompatibleDC)> CreateCompatibleDC;
extern BoolExport<decltype(&::DeleteDC)> DeleteDC;
extern Export<decltype(&::GetDeviceCaps)> GetDeviceCaps;
extern Export<decltype(&::SelectObject)> SelectObject;
extern Export<decltype(&::SetBkColor)> SetBkColor;
extern Export<decltype(&::SetBkMode)> SetBkMode;
extern Export<decltype(&::SetTextColor)> SetTextColor;
extern BoolExport<decltype(&::SetBrushOrgEx)> SetBrushOrgEx;
extern Export<decltype(&::SetStretchBltMode)> SetStretchBltMode;
extern Export<decltype(&::ExcludeClipRect)> ExcludeClipRect;
extern BoolExport<decltype(&::GdiFlush)> GdiFlush;

// GDI objects: bitmaps, brushes, pens and their common operations.
extern Export<decltype(&::CreateBitmap)> CreateBitmap;
extern Export<decltype(&::CreateDIBSection)> CreateDIBSection;
extern Export<decltype(&::GetDIBits)> GetDIBits;
extern Export<decltype(&::SetDIBits)> SetDIBits;
extern Export<decltype(&::CreateBrushIndirect)> CreateBrushIndirect;
extern Export<decltype(&::ExtCreatePen)> ExtCreatePen;
extern Export<decltype(&::GetObjectW)> GetObject;
extern BoolExport<decltype(&::DeleteObject)> DeleteObject;

// Fonts and text measurement.
extern Export<decltype(&::CreateFontIndirectW)> CreateFontIndirect;
extern BoolExport<decltype(&::GetTextExtentPoint32W)> GetTextExtentPoint32;
extern BoolExport<decltype(&::GetTextMetricsW)> GetTextMetrics;

// Drawing, block transfers and regions.
extern BoolExport<decltype(&::Rectangle)> Rectangle;
extern BoolExport<decltype(&::Ellipse)> Ellipse;
extern BoolExport<decltype(&::RoundRect)> RoundRect;
extern BoolExport<decltype(&::MoveToEx)> MoveToEx;
extern BoolExport<decltype(&::LineTo)> LineTo;
extern BoolExport<decltype(&::BitBlt)> BitBlt;
extern BoolExport<decltype(&::StretchBlt)> StretchBlt;
extern Export<decltype(&::CreateRectRgn)> CreateRectRgn;
extern Export<decltype(&::CombineRgn)> CombineRgn;
extern BoolExport<decltype(&::FillRgn)> FillRgn;

// Enhanced metafiles.
extern Export<decltype(&::CloseEnhMetaFile)> CloseEnhMetaFile;
extern BoolExport<decltype(&::DeleteEnhMetaFile)> DeleteEnhMetaFile;
extern Export<decltype(&::GetEnhMetaFileHeader)> GetEnhMetaFileHeader;
extern BoolExport<decltype(&::PlayEnhMetaFile)> PlayEnhMetaFile;

// Alpha blending and transparent copies (msimg32.dll).
extern BoolExport<decltype(&::AlphaBlend)> AlphaBlend;
extern BoolExport<decltype(&::TransparentBlt)> TransparentBlt;
extern BoolExport<decltype(&::GradientFill)> GradientFill;

}  // namespace sysbind
