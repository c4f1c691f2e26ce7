import { FileArchive, FileCode, FileSpreadsheet, FileText, Image } from 'lucide-react';

const GLYPHS = [
  { extensions: ['pdf', 'doc', 'docx', 'txt', 'md'], Icon: FileText, color: 'text-rose-400' },
  { extensions: ['rs', 'ts', 'tsx', 'js', 'py', 'json', 'toml'], Icon: FileCode, color: 'text-emerald-400' },
  { extensions: ['xlsx', 'csv'], Icon: FileSpreadsheet, color: 'text-teal-400' },
  { extensions: ['zip', 'rar', '7z', 'tar'], Icon: FileArchive, color: 'text-amber-400' },
  { extensions: ['png', 'jpg', 'jpeg', 'svg', 'webp'], Icon: Image, color: 'text-purple-400' },
];

const FALLBACK = { Icon: FileText, color: 'text-indigo-400' };

// Returns the glyph component and its colour class for a file extension.
export function iconForExtension(extension) {
  const key = String(extension ?? '').toLowerCase();
  return GLYPHS.find((glyph) => glyph.extensions.includes(key)) ?? FALLBACK;
}
