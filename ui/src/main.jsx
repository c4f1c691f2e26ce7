import { createRoot } from 'react-dom/client';

import './index.css';
import SearchHud from './SearchHud.jsx';

createRoot(document.getElementById('root')).render(<SearchHud />);
